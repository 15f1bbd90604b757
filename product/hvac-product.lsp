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
