;;; A small supply network laid out with the HVAC module's duct commands, in a drawing of a
;;; project (`make demo` makes the project and runs this in its drawing, then saves it and
;;; writes DXF and a picture):
;;;   cadhost --new-project build/demo
;;;   cadhost build/demo/supply.dwg -l examples/demo.lsp --save \
;;;           --dxf build/demo/supply.dxf --svg examples/supply-network.svg
;;; It prints each duct with the ducts after it, then the fitting the module chooses at its end.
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

;; The product keeps each duct's plan ends in its row, and its property form the elevations;
;; the frames and the fitting choice read them from there.
(foreach e (ssgetx-duct)
  (setq d (entget e))
  (duct-storeEnds (cdr (assoc 90 d)) (car (cdr (assoc 10 d))) (cadr (cdr (assoc 10 d)))
                  (car (cdr (assoc 11 d))) (cadr (cdr (assoc 11 d))))
  (project-setColumns "tblDuct" (cdr (assoc 90 d))
    (list (cons "Z1" (caddr (cdr (assoc 10 d)))) (cons "Z2" (caddr (cdr (assoc 11 d)))))))

;; Past the break the run is 8 round, as the product's property form sets it: the second run's
;; end part, the riser and the duct at 130.
(foreach key (list run2 (car (getNextDuctsTransparent run2 nil nil)) high)
  (project-setColumns "tblDuct" key '(("WIDTH" . 8.0) ("DEPTH" . 8.0))))

;; The project's fitting options, as the Options dialog stores them: round ducts turn through
;; radius elbows of 1.5 times their size, and a branch off a run is a straight takeoff.
(foreach option '(("AUTOFIT-RD2" . "1") ("AUTOFIT-RD3" . "3") ("ELBOW RADIUS" . "1.5"))
  (project-addRow "tblGlobal" (list (cons "sKey" (car option)) '("bNumeric" . 0)
                                    (cons "sText" (cdr option)))))

(defun show (p) (strcat "(" (rtos (car p) 2 0) "," (rtos (cadr p) 2 0) "," (rtos (caddr p) 2 0) ")"))

(princ "\nkey  start          end            layer                       next ducts  across")
(foreach e (ssgetx-duct)
  (setq d (entget e) key (cdr (assoc 90 d)) frame (qv_hvac-getDuctCoord key))
  (princ (strcat "\n" (itoa key) "    " (show (cdr (assoc 10 d))) "  " (show (cdr (assoc 11 d)))
                 "  " (cdr (assoc 8 d)) "  "))
  (prin1 (getNextDuctsTransparent key nil nil))
  (princ "  ")
  (princ (show (cadr frame))))

;; The fitting at each duct's end. Every duct's FITTING is blank, so the module chooses it
;; when the product's 3D command asks for the end's fitting. The module answers the pieces it
;; built, not the name it chose: each end is built once as the 3D command builds it, then once
;; with each name the choice can give, and the names that build the same pieces and record the
;; same lengths are printed. The pieces are erased at once and the lengths put back, so the
;; drawing and its rows stay as drawn.
(setq fit-names '("SQUARE ELBOW" "RADIUS ELBOW" "ANYANGLE" "asym_branch" "conical_branch"
                  "strt_branch" "WYE" "BRANCH_ELBOW" "TRANSITION" "END" "NONE"))

;; Reading and writing a row goes through the project database each time, so a length is
;; written only when it differs from what it must be.
(defun fit-column (key column) (project-getColumn "tblDuct" key column))
(defun fit-put (key column now wanted)
  (if (not (equal now wanted 1e-9))
    (project-setColumns "tblDuct" key (list (cons column wanted)))))

;; The fitting at the duct's end, by name or chosen (name nil): (pieces head tails), where
;; pieces lists the pieces built ("nil" when the module answered nil), head is the length
;; the fitting took of the duct and tails what it took of each duct after it (next). Before
;; each build the head stands at its length as drawn (head0) and the tails at -1.0, so a
;; fitting that leaves them alone shows; the lengths are set back so after it.
(defun fit-build (key name next head0 / result built)
  (setq result (if name (qv_hvac-drawTripleFitting key 0 nil name)
                        (qv_hvac-drawTripleFitting key 0 nil)))
  (setq built (list (cond ((null result) "nil")
                          ((listp result)
                           (vl-remove nil (mapcar '(lambda (p) (if (cdr p) (car p))) result)))
                          (T result))
                    (fit-column key "HEADLENGTH3D")
                    (mapcar '(lambda (k) (fit-column k "TAILLENGTH3D")) next)))
  (if (listp result) (foreach p result (if (cdr p) (entdel (cdr p)))))
  (fit-put key "HEADLENGTH3D" (cadr built) head0)
  (mapcar '(lambda (k v) (fit-put k "TAILLENGTH3D" v -1.0)) next (caddr built))
  built)

;; The chosen fitting at the duct's end and the names that build the same, as (chosen same);
;; the duct's and the next ducts' lengths are as drawn again afterwards.
(defun fit-compare (key / next head0 tails0 chosen same)
  (setq next (vl-remove 0 (getNextDuctsTransparent key nil T))
        head0 (fit-column key "HEADLENGTH3D")
        tails0 (mapcar '(lambda (k) (fit-column k "TAILLENGTH3D")) next))
  (mapcar '(lambda (k v) (fit-put k "TAILLENGTH3D" v -1.0)) next tails0)
  (setq chosen (fit-build key nil next head0))
  (foreach name fit-names
    (if (equal (fit-build key name next head0) chosen 1e-9) (setq same (append same (list name)))))
  (mapcar '(lambda (k v) (fit-put k "TAILLENGTH3D" -1.0 v)) next tails0)
  (list chosen same))

;; "Solid Transition1 18.00 | 18.00": the pieces, the length taken of the duct, then of each
;; duct after it; "nil" when the module answered nil.
(defun fit-text (built / text)
  (if (listp (car built))
    (progn
      (setq text "")
      (foreach piece (car built) (setq text (strcat text piece " ")))
      (strcat (if (car built) text "no piece ") (rtos (cadr built) 2 2) " |"
              (apply 'strcat (mapcar '(lambda (v) (strcat " " (rtos v 2 2))) (caddr built)))))
    (car built)))

(princ "\n\nkey  built at its end                    chosen fitting: the names that build the same")
(foreach e (ssgetx-duct)
  (setq key (cdr (assoc 90 (entget e))) compared (fit-compare key)
        chosen (car compared) same (cadr compared))
  (princ (strcat "\n" (itoa key) "    " (fit-text chosen)))
  (repeat (- 34 (strlen (fit-text chosen))) (princ " "))
  (princ (if (= (length same) (length fit-names))
           "any name: nothing is built here"
           (apply 'strcat (cons (car same) (mapcar '(lambda (n) (strcat " = " n)) (cdr same)))))))
(princ)
