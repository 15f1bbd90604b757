; The automatic fitting choice through the 3D model, on top of fittingCases.lsp. Each case
; draws the same small network twice: once with the first duct's FITTING blank, so the module
; chooses the fitting, and once beside it with FITTING and FIT1 naming the fitting expected.
; Both get their end fitting built the way the product's 3D command asks for it, and each
; prints its line of pieces and lengths (case-report): the choice is right when both build the
; same.

; The project's fitting options, set as the options form stores them: (key . text) rows of
; tblGlobal with bNumeric false. *case-option-rows* keeps the row key of each option made.
(setq *case-option-rows* nil)

(defun case-option (key text / row)
  (if (setq row (cdr (assoc key *case-option-rows*)))
    (project-setColumns "tblGlobal" row (list (cons "sText" text)))
    (setq *case-option-rows*
      (cons (cons key (project-addRow "tblGlobal"
                        (list (cons "sKey" key) (cons "bNumeric" 0) (cons "sText" text))))
            *case-option-rows*))))

; Every option a case may read; each case starts from all of them blank.
(setq *case-option-keys* '("AUTOFIT-RC2" "AUTOFIT-RD2" "AUTOFIT-RC3" "AUTOFIT-RD3" "AUTOFIT-RC4"
                           "AUTOFIT-RD4" "ELBOW RADIUS" "TURNING VANES"))

(defun case-options (options)
  (foreach key *case-option-keys* (case-option key " "))
  (foreach option options (case-option (car option) (cdr option))))

(defun case-degrees (a) (* a (/ pi 180.0)))

; A level network at origin: the first duct 100 along +x with main-section, then one duct per
; (degrees section) of nexts, each 100 long from the first duct's end at that plan angle.
; columns are more columns of the first duct's row. The ducts after it start with a tail
; length of 5.0, so a fitting that leaves them alone shows. Answers (main others).
(defun case-network (origin main-section columns nexts / end main others)
  (setq end (case-at origin '(1.0 0.0 0.0) 100.0)
        main (case-duct origin end (append (case-section main-section) columns))
        others (mapcar '(lambda (next / a)
                          (setq a (case-degrees (car next)))
                          (case-duct end
                                     (case-at end (list (cos a) (sin a) 0.0) 100.0)
                                     (append (case-section (cadr next))
                                             '(("TAILLENGTH3D" . 5.0)))))
                       nexts))
  (list main others))

; Prints "label: ..." for the chosen fitting and "label named: ..." for the fitting named in
; the row, 500 further along y.
(defun case-auto (label origin main-section nexts name param / chosen named)
  (setq chosen (case-network origin main-section '(("FITTING" . " ") ("FIT1" . " ")) nexts)
        named (case-network (case-at origin '(0.0 1.0 0.0) 500.0) main-section
                            (list (cons "FITTING" name) (cons "FIT1" param)) nexts))
  (case-report label (qv_hvac-drawTripleFitting (car chosen) 0 nil) (car chosen) (cadr chosen))
  (case-report (strcat label " named") (qv_hvac-drawTripleFitting (car named) 0 nil)
               (car named) (cadr named))
  (princ))
