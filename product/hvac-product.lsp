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
