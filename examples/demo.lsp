;;; A small supply network laid out with the HVAC module's duct commands, in a drawing of a
;;; project (`make demo` makes the project and runs this in its drawing, then saves it and
;;; writes DXF and a picture):
;;;   cadhost --new-project build/demo
;;;   cadhost build/demo/supply.dwg -l examples/demo.lsp --save \
;;;           --dxf build/demo/supply.dxf --svg examples/supply-network.svg
;;; Lengths are inches; the product's duct settings put new ducts at 108 (9 ft).

;; The whole network in view, as a person would have it on screen.
(command "ZOOM" "C" '(300.0 0.0) 600.0)

;; The next duct's elevation in the product's duct settings.
(defun elevation (z)
  (setq *duct-settings*
    (subst (cons "Z1" z) (assoc "Z1" *duct-settings*) *duct-settings*)))

(defun duct-of (key) (car (ssgetx-duct key)))

;; A straight main, then a second run from its end.
(setq main (qvDuct '(0.0 0.0) '(240.0 0.0)))
(setq run2 (qvDuct '(240.0 0.0) '(480.0 0.0)))
;; A tee: a branch from the main's end, beside the second run.
(setq tee (qvDuct '(240.0 0.0) '(240.0 120.0)))
;; A split: a branch drawn from the middle of the second run splits it there.
(setq split (qvDuct '(360.0 0.0) '(360.0 -120.0)))
;; A break: the end part of the second run broken at 420.
(setq broken (qvbreak (duct-of run2) '(420.0 6.0 0.0)))
;; A fillet with a vertical joint: a duct at 130 across the main's line, filleted with the
;; run's last piece; a riser joins the two elevations.
(elevation 130.0)
(setq high (qvDuct '(560.0 -40.0) '(560.0 100.0)))
(qv_hvac-duct-fillet (duct-of run2) '(450.0 0.0) (duct-of high) '(560.0 80.0))

;; The product keeps each duct's plan ends in its row; the frames are read from there.
(foreach e (ssgetx-duct)
  (setq d (entget e))
  (duct-storeEnds (cdr (assoc 90 d)) (car (cdr (assoc 10 d))) (cadr (cdr (assoc 10 d)))
                  (car (cdr (assoc 11 d))) (cadr (cdr (assoc 11 d)))))

(defun show (p) (strcat "(" (rtos (car p) 2 0) "," (rtos (cadr p) 2 0) "," (rtos (caddr p) 2 0) ")"))

(princ "\nkey  start          end            layer                       next ducts  across")
(foreach e (ssgetx-duct)
  (setq d (entget e) key (cdr (assoc 90 d)) frame (qv_hvac-getDuctCoord key))
  (princ (strcat "\n" (itoa key) "    " (show (cdr (assoc 10 d))) "  " (show (cdr (assoc 11 d)))
                 "  " (cdr (assoc 8 d)) "  "))
  (prin1 (getNextDuctsTransparent key nil nil))
  (princ "  ")
  (princ (show (cadr frame))))
(princ)
