;;; Makes, lists, changes and erases entities through the drawing functions of LISP.
;;;   cadhost -l examples/entities.lsp
(regapp "QV_EXAMPLE")
(entmake '((0 . "LAYER") (2 . "SUPPLY") (70 . 0) (62 . 1) (6 . "CONTINUOUS")))

;; Make: three lines, a circle and a text; the last line carries extended data.
(entmake '((0 . "LINE") (8 . "SUPPLY") (10 0.0 0.0 0.0) (11 100.0 0.0 0.0)))
(entmake '((0 . "LINE") (8 . "SUPPLY") (10 100.0 0.0 0.0) (11 100.0 80.0 0.0)))
(entmake '((0 . "LINE") (10 0.0 50.0 0.0) (11 60.0 50.0 0.0)
           (-3 ("QV_EXAMPLE" (1000 . "return") (1070 . 2)))))
(entmake '((0 . "CIRCLE") (8 . "SUPPLY") (10 100.0 80.0 0.0) (40 . 5.0)))
(entmake '((0 . "TEXT") (10 5.0 60.0 0.0) (40 . 4.0) (1 . "Office")))

;; List: walk the drawing with entnext and print each entity's type and layer.
(defun show (e)
  (princ (strcat "\n" (cdr (assoc 0 (entget e))) " on " (cdr (assoc 8 (entget e))))))
(setq e (entnext))
(while e (show e) (setq e (entnext e)))

;; Select: a crossing window, everything on a layer, and by extended data.
(setq near (ssget "C" '(90.0 -10.0) '(110.0 10.0)))
(princ (strcat "\nCrossing the corner: " (itoa (sslength near))))
(princ (strcat "\nOn SUPPLY: " (itoa (sslength (ssget "X" '((8 . "SUPPLY")))))))
(setq tagged (ssname (ssget "X" '((-3 ("QV_EXAMPLE")))) 0))
(princ "\nTagged: ")
(prin1 (cdr (assoc -3 (entget tagged '("QV_EXAMPLE")))))

;; Change: move the tagged line's end and give it a colour of its own.
(setq data (entget tagged))
(setq data (subst '(11 60.0 70.0 0.0) (assoc 11 data) data))
(entmod (append data '((62 . 3))))
(princ "\nMoved to: ")
(prin1 (cdr (assoc 11 (entget tagged))))
(princ (strcat "\nIn the new place: "
               (itoa (sslength (ssget "C" (quote (55.0 65.0)) (quote (65.0 75.0)))))))

;; Erase: every circle, then count what is left.
(setq circles (ssget "X" '((0 . "CIRCLE"))) i 0)
(repeat (sslength circles) (entdel (ssname circles i)) (setq i (1+ i)))
(princ (strcat "\nLeft after erasing the circles: " (itoa (sslength (ssget "X")))))
(princ (strcat "\nLayer SUPPLY has colour " (itoa (cdr (assoc 62 (tblsearch "LAYER" "SUPPLY"))))))
(princ)
