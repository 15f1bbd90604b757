; A small supply network drawn with qvDuct and built as a 3D model the way the product's 3D
; command builds it: first the fitting at every duct's end, then the diffusers, then every
; duct's own body, each through the module's drawTriple functions.
;
; The network: a 20 x 10 main with a straight branch tee, a radius elbow, a transition to
; 12 x 10 and a wye; one wye branch turns up into a riser through a mitred elbow; the tee's
; 8 x 8 tap feeds a round flex run ending at a ceiling diffuser.
;
; It needs a project beside the drawing:
;   build/release/bin/cadhost --new-project /tmp/net
;   build/release/bin/cadhost /tmp/net/plan.dwg -l examples/ductwork-3d.lsp \
;       --step /tmp/net/model.step --svg-iso examples/ductwork-3d.svg

; A duct between two points with its row's columns as the product's property forms set them.
(defun net-duct (p q columns / key data)
  (setq key (qvDuct p q))
  ; qvDuct draws at the working elevation; a riser's entity gets its real ends.
  (setq data (entget (duct-entity key)))
  (entmod (subst (cons 11 q) (assoc 11 data) (subst (cons 10 p) (assoc 10 data) data)))
  (project-setColumns "tblDuct" key
    (append (list (cons "X1" (car p)) (cons "Y1" (cadr p)) (cons "Z1" (caddr p))
                  (cons "X2" (car q)) (cons "Y2" (cadr q)) (cons "Z2" (caddr q)))
            columns))
  key)

(defun net-section (shape width depth material fitting fit1)
  (list (cons "SHAPE" shape) (cons "WIDTH" width) (cons "DEPTH" depth)
        (cons "MATERIAL" material) (cons "FITTING" fitting) (cons "FIT1" fit1)
        (cons "DOUBLE_LINE" "a") (cons "OFFSET" "c") (cons "VERTICALOFFSET" "c")))

(setq net-ducts
  (list
    (net-duct '(0.0 0.0 108.0) '(120.0 0.0 108.0) (net-section "rc" 20.0 10.0 "GS" "strt_branch" ""))
    (net-duct '(120.0 0.0 108.0) '(240.0 0.0 108.0) (net-section "rc" 20.0 10.0 "GS" "RADIUS ELBOW" "1.5"))
    (net-duct '(120.0 0.0 108.0) '(120.0 90.0 108.0) (net-section "rc" 8.0 8.0 "GS" "END" ""))
    (net-duct '(120.0 90.0 108.0) '(150.0 140.0 108.0) (net-section "rd" 8.0 8.0 "FX" "END" ""))
    (net-duct '(240.0 0.0 108.0) '(240.0 120.0 108.0) (net-section "rc" 20.0 10.0 "GS" "TRANSITION" ""))
    (net-duct '(240.0 120.0 108.0) '(240.0 240.0 108.0) (net-section "rc" 12.0 10.0 "GS" "WYE" ""))
    (net-duct '(240.0 240.0 108.0) '(200.0 320.0 108.0) (net-section "rc" 12.0 10.0 "GS" "END" ""))
    (net-duct '(240.0 240.0 108.0) '(280.0 320.0 108.0) (net-section "rc" 12.0 10.0 "GS" "SQUARE ELBOW" ""))
    (net-duct '(280.0 320.0 108.0) '(280.0 320.0 180.0) (net-section "rc" 12.0 10.0 "GS" "END" ""))))

; The ceiling diffuser at the flex run's end: a 24 x 24 face with an 8 round neck.
(setq net-diffuser
  (project-addRow "tblDiffL"
    (list (cons "ixDiffS"
                (project-addRow "tblDiffS"
                  (list (cons "ixDwgDiff"
                              (project-addRow "tblDwgDiff"
                                '(("sDescription" . "Square ceiling diffuser") ("iBlockType" . 0))))
                        '("CALLOUT" . "A") '("WIDTH" . 24.0) '("LENGTH" . 24.0)
                        '("NECK" . 8.0) '("NECK2" . 0.0) '("CONTYPE" . "S"))))
          (cons "ixDuct" (nth 3 net-ducts))
          '("X" . 150.0) '("Y" . 140.0) '("Z" . 96.0) '("CONTYPE" . "S") '("TILT" . 0.0))))

; The 3D model, as the product's 3D command asks for it.
(setq net-pieces 0 net-open-ends 0)
(defun net-count (result)
  (if (listp result)
    (foreach pair result (if (cdr pair) (setq net-pieces (1+ net-pieces))))
    (setq net-open-ends (1+ net-open-ends))))
(defun net-build-3d ()
  (foreach key net-ducts
    (if (setq result (qv_hvac-drawTripleFitting key 0 T))
      (net-count result)
      (setq net-open-ends (1+ net-open-ends))))
  (net-count (qv_hvac-drawTripleDiffuser net-diffuser 0 T))
  (foreach key net-ducts
    (if (setq result (qv_hvac-drawTripleCenter key 0 T))
      (net-count result))))
(net-build-3d)
(princ (strcat "\n3D pieces: " (itoa net-pieces) ", duct ends without a fitting: " (itoa net-open-ends)))
(princ)
