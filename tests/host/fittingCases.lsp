; Small duct networks for the fitting tests, each drawn with qvDuct at its own place so the
; product's network walk keeps them apart. (case-fitting ...) builds the fitting at the first
; duct's end and answers one line: the pieces made, then the duct's head length and the tail
; length of each duct after it.

(defun case-duct (p q columns / key data)
  (setq key (qvDuct p q))
  ; qvDuct draws at the working elevation; a riser's entity gets its real ends.
  (setq data (entget (duct-entity key)))
  (entmod (subst (cons 11 q) (assoc 11 data) (subst (cons 10 p) (assoc 10 data) data)))
  (project-setColumns "tblDuct" key
    (append (list (cons "X1" (car p)) (cons "Y1" (cadr p)) (cons "Z1" (caddr p))
                  (cons "X2" (car q)) (cons "Y2" (cadr q)) (cons "Z2" (caddr q))
                  '("MATERIAL" . "GS") '("DOUBLE_LINE" . "a") '("OFFSET" . "c")
                  '("VERTICALOFFSET" . "c") '("FITTING" . "END"))
            columns))
  key)

; A section: ("rc" 20 10) or ("rd" 10 10), optionally with more columns.
(defun case-section (section)
  (append (list (cons "SHAPE" (car section)) (cons "WIDTH" (float (cadr section)))
                (cons "DEPTH" (float (caddr section))))
          (cdddr section)))

(defun case-at (origin direction distance)
  (mapcar '+ origin (mapcar '(lambda (c) (* c distance)) direction)))

(defun case-num (value) (if value (rtos value 2 4) "-"))

(defun case-pieces (result)
  (cond ((= (type result) 'STR) result)
        ((null result) "nil")
        (T (apply 'strcat
                  (mapcar '(lambda (pair) (if (cdr pair) (strcat (car pair) " ") "- "))
                          result)))))

(defun case-report (label result main others)
  (princ (strcat "\n" label ": " (case-pieces result) "|"
                 (apply 'strcat
                        (mapcar '(lambda (key) (strcat " " (case-num (project-getColumn "tblDuct" key "TAILLENGTH3D"))))
                                others))
                 " | head " (case-num (project-getColumn "tblDuct" main "HEADLENGTH3D")))))

; kind: "next" (one duct straight on), "turn" (one duct turning), "branch" (run straight on and
; a branch turning), "wye" (two branches at 45 degrees), "tee" (two branches turning either
; way), "offset" (a short jog, then a duct straight on).
; vertical: the first duct rises; the turns then go level along x.
(defun case-fitting (label origin vertical kind name main-section next-sections / along side
                     end main others result jog)
  (setq along (if vertical '(0.0 0.0 1.0) '(1.0 0.0 0.0))
        side (if vertical '(1.0 0.0 0.0) '(0.0 1.0 0.0))
        end (case-at origin along 100.0)
        main (case-duct origin end (case-section main-section)))
  (setq others
    (cond ((= kind "next")
           (list (case-duct end (case-at end along 100.0) (case-section (car next-sections)))))
          ((= kind "turn")
           (list (case-duct end (case-at end side 100.0) (case-section (car next-sections)))))
          ((= kind "branch")
           (list (case-duct end (case-at end along 100.0) (case-section (car next-sections)))
                 (case-duct end (case-at end side 100.0) (case-section (cadr next-sections)))))
          ((= kind "tee")
           (list (case-duct end (case-at end side 100.0) (case-section (car next-sections)))
                 (case-duct end (case-at end (mapcar '- side) 100.0) (case-section (cadr next-sections)))))
          ((= kind "wye")
           (list (case-duct end (case-at (case-at end along 70.0) side 70.0) (case-section (car next-sections)))
                 (case-duct end (case-at (case-at end along 70.0) side -70.0) (case-section (cadr next-sections)))))
          ((= kind "offset")
           (setq jog (case-at (case-at end along 20.0) side 10.0))
           (list (case-duct end jog (case-section (car next-sections)))
                 (case-duct jog (case-at jog along 100.0) (case-section (car next-sections)))))
          (T nil)))
  (setq result (qv_hvac-drawTripleFitting main 0 nil name))
  (case-report label result main (if (= kind "offset") (cdr others) others))
  (princ))

; A diffuser row as the product's diffuser command leaves it: its block kind (iBlockType 0
; square, 1 round, 2 sidewall, 3 slot), its schedule sizes and its place; ixDuct nil for one
; that no duct feeds.
(defun case-diffuser (ixDuct point rotation blockType width len neck neck2 contype tilt)
  (project-addRow "tblDiffL"
    (append
      (list (cons "ixDiffS"
                  (project-addRow "tblDiffS"
                    (list (cons "ixDwgDiff"
                                (project-addRow "tblDwgDiff"
                                  (list '("sDescription" . "diffuser") (cons "iBlockType" blockType))))
                          (cons "WIDTH" (float width)) (cons "LENGTH" (float len))
                          (cons "NECK" (float neck)) (cons "NECK2" (float neck2))
                          (cons "CONTYPE" contype))))
            (cons "X" (car point)) (cons "Y" (cadr point)) (cons "Z" (caddr point))
            (cons "ROTATION" (float rotation)) (cons "CONTYPE" contype) (cons "TILT" (float tilt)))
      (if ixDuct (list (cons "ixDuct" ixDuct))))))
