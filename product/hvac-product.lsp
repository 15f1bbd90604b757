;;; The product's LISP functions that the HVAC module calls back, as the product answers them
;;; for a plain project. The product's own loader (qv_product.arx) loads this file into every
;;; drawing; the functions that need the project database or a clock live in that loader.

;; The duct the user draws next, as the product's duct settings dialog leaves it: an
;; association list of (KEY . value) with the module's keys. A plain project draws round
;; supply ducts of galvanized steel at a 9 ft ceiling.
(setq *duct-settings*
  '(("SIZEFOR" . "P")
    ("SIZESHAPE" . "RD2RC")
    ("SIZEVAL1" . 0.08)
    ("SIZEVAL2" . 0.0)
    ("SIZEMAX" . 24)
    ("DOUBLE_LINE" . "a")
    ("LINING" . 0.0)
    ("dExteriorLining" . 0.0)
    ("OFFSET" . "c")
    ("VERTICALOFFSET" . "c")
    ("AIRFLOW" . "sa")
    ("MATERIAL" . "GS")
    ("WIDTH" . 10.0)
    ("DEPTH" . 10.0)
    ("SHAPE" . "rd")
    ("Z1" . 108.0)
    ("ixLayerSystem" . 1)
    ("iHangerType" . 0)
    ("dHangerZ" . 120.0)
    ("dHangerSize" . 1.0)
    ("dHangerDepth" . 1.0)
    ("dHangerStartOffset" . 36.0)
    ("dHangerSpacing" . 96.0)
    ("dHangerEndOffset" . 36.0)
    ("dHangerLeftExtension" . 0.0)
    ("dHangerRightExtension" . 0.0)))

(defun duct-getSettings ()
  *duct-settings*)

;; Alignment points: (number x y angle) for drawings placed away from the project's origin,
;; as the product's alignment command stores them. A plain project has none, and a point of
;; an unknown number stays where it is.
(setq *alignment-points* nil)

(defun alignment-point (number / found)
  (setq found (assoc number *alignment-points*))
  (if found (cdr found) '(0.0 0.0 0.0)))

;; A project point to the drawing: rotated by the alignment angle about the project's origin,
;; then moved to the alignment point.
(defun convert_rp_dp (point number / align x y angle)
  (setq align (alignment-point number)
        x (car point)
        y (cadr point)
        angle (caddr align))
  (list (+ (car align) (- (* x (cos angle)) (* y (sin angle))))
        (+ (cadr align) (+ (* x (sin angle)) (* y (cos angle))))
        (caddr point)))

;; A project rotation to the drawing.
(defun convert_ra_da (rotation number)
  (+ rotation (caddr (alignment-point number))))

;; A number as text in the mode and precision given, without a negative zero.
(defun rtosRound (value mode precision / text)
  (setq text (rtos value mode precision))
  (if (= (atof text) 0.0) (rtos 0.0 mode precision) text))

;;; The zone and floor trees. The product keeps zones, floors and rooms in its own tables; the
;;; stand-ins keep the tree the dialog saved last. A tree list is a list of items, "text" or
;;; ("text" . id), each followed by the list of its children when it has any; rooms have
;;; negative ids, zones and floors positive ones.
(setq *hvac-zoneTree* nil
      *hvac-floorTree* nil
      *hvac-newRoomNumber* 0
      *hvac-newGroupNumber* 0)

(defun hvac-tree-item-p (x)
  (or (= (type x) 'STR) (and (= (type x) 'LIST) (numberp (cdr x)))))

;; The tree with item added as the last child of its first item; nil for an empty tree.
(defun hvac-tree-addToFirst (tree item)
  (cond ((null tree) nil)
        ((and (cdr tree) (not (hvac-tree-item-p (cadr tree))))
         (cons (car tree) (cons (append (cadr tree) (list item)) (cddr tree))))
        (t (cons (car tree) (cons (list item) (cdr tree))))))

;; Drawing a room: a plain project answers a new room under the tree's first item.
(defun hvac-tree-newRoom (tree)
  (setq *hvac-newRoomNumber* (1+ *hvac-newRoomNumber*))
  (hvac-tree-addToFirst tree (cons (strcat "New Room " (itoa *hvac-newRoomNumber*))
                                   (- -1000 *hvac-newRoomNumber*))))

;; Adding a zone or floor at the end of the top level; answers (id . tree).
(defun hvac-tree-newGroup (tree label / id)
  (setq *hvac-newGroupNumber* (1+ *hvac-newGroupNumber*)
        id (+ 1000 *hvac-newGroupNumber*))
  (cons id (append tree (list (cons (strcat label " " (itoa *hvac-newGroupNumber*)) id)))))

(defun qv_hvac-zoneTree-saveTree (tree) (setq *hvac-zoneTree* tree) T)
(defun qv_hvac-zoneTree-createRoom () (setq *hvac-zoneTree* (hvac-tree-newRoom *hvac-zoneTree*)))
(defun qv_hvac-zoneTree-edit (id) (cons id *hvac-zoneTree*))
(defun qv_hvac-zoneTree-editRooms (id) (cons id *hvac-zoneTree*))
(defun qv_hvac-zoneTree-editZones (id / reply)
  (setq reply (hvac-tree-newGroup *hvac-zoneTree* "Zone")
        *hvac-zoneTree* (cdr reply))
  reply)
(defun qv_hvac-zoneTree-view (id)
  (princ (strcat "\nLoad of " (itoa id)))
  nil)

(defun qv_hvac-floorTree-saveTree (tree) (setq *hvac-floorTree* tree) T)
(defun qv_hvac-floorTree-createRoom () (setq *hvac-floorTree* (hvac-tree-newRoom *hvac-floorTree*)))
(defun qv_hvac-floorTree-edit (id) (cons id *hvac-floorTree*))
(defun qv_hvac-floorTree-editRooms (id) (cons id *hvac-floorTree*))
(defun qv_hvac-floorTree-editFloors (id / reply)
  (setq reply (hvac-tree-newGroup *hvac-floorTree* "Floor")
        *hvac-floorTree* (cdr reply))
  reply)

;;; Deleting a block of the project: the product asks which block takes the place of the one
;;; deleted (key), given the deletions already pending in the dialog as (deleted replacement)
;;; lists. Answers (key replacement), a replacement of 0 for none (Enter); Esc cancels.
(defun util-deleteBlocks (key kind module pending / replacement)
  (setq replacement
         (getint (strcat "\nKey of the " kind " block that replaces block " (itoa key)
                         " <none>: ")))
  (list (float key) (float (if replacement replacement 0))))
;; The product's walk over the duct network, as the drawing shows it: a duct follows another
;; when its start meets the other's end (in plan and elevation). The flag of
;; getNextDuctsTransparent asks to look through drawing-to-drawing links, which a plain
;; project does not have, so both forms answer alike.
(defun duct-entity (ixDuct / found)
  (setq found (ssget "X" (list '(0 . "QVDUCT") (cons 90 ixDuct))))
  (if found (ssname found 0)))

;; The keys of the ducts whose end (code 11) or start (code 10) meets the point, but ixDuct.
(defun duct-meeting (point code ixDuct / near i data keys)
  (setq near (ssget "C" (list (- (car point) 1.0) (- (cadr point) 1.0))
                        (list (+ (car point) 1.0) (+ (cadr point) 1.0))
                        '((0 . "QVDUCT")))
        i 0)
  (while (and near (< i (sslength near)))
    (setq data (entget (ssname near i)) i (1+ i))
    (if (and (/= (cdr (assoc 90 data)) ixDuct)
             (equal (cdr (assoc code data)) point 1e-6))
      (setq keys (cons (cdr (assoc 90 data)) keys))))
  (reverse keys))

;; (first second third) of the ducts after the duct, 0 where there is none; nil for a key
;; that no duct of the drawing carries.
(defun getNextDuctsTransparent (ixDuct unused transparent / duct keys)
  (if (setq duct (duct-entity ixDuct))
    (progn
      (setq keys (duct-meeting (cdr (assoc 11 (entget duct))) 10 ixDuct))
      (while (< (length keys) 3) (setq keys (append keys '(0))))
      (list (car keys) (cadr keys) (caddr keys)))))

;; The duct whose end meets the duct's start, or nil.
(defun getPrevDuct (ixDuct unused / duct)
  (if (setq duct (duct-entity ixDuct))
    (car (duct-meeting (cdr (assoc 10 (entget duct))) 11 ixDuct))))
;; The explorer's Query of a device (device type 1 a duct, 2 a diffuser) and of a diffuser
;; schedule entry: the product shows the device's or the entry's properties; here each query
;; is printed and kept, newest first, in *explorer-queries*.
(setq *explorer-queries* nil)

(defun projectExplorer-query-HVAC (ix devType)
  (setq *explorer-queries* (cons (list "device" ix devType) *explorer-queries*))
  (princ (strcat "\nQuery of device " (itoa ix) " of type " (itoa devType)))
  (princ))

(defun projectExplorer-querySchedule-HVAC (ixSch devType)
  (setq *explorer-queries* (cons (list "schedule" ixSch devType) *explorer-queries*))
  (princ (strcat "\nQuery of schedule entry " (itoa ixSch) " of type " (itoa devType)))
  (princ))
