;;; A small drawing: a room with its name, a supply duct run drawn as two lines on a red
;;; layer, a dashed return, and a diffuser block placed twice.
;;;   cadhost -l examples/small-drawing.lsp --svg examples/small-drawing.svg
(defun layer (name color)
  (if (not (tblsearch "LAYER" name))
    (entmake (list '(0 . "LAYER") (cons 2 name) '(70 . 0) (cons 62 color) '(6 . "CONTINUOUS")))))

(defun line (from to layername)
  (entmake (list '(0 . "LINE") (cons 8 layername) (cons 10 from) (cons 11 to))))

(if (not (tblsearch "LTYPE" "DASHED"))
  (entmake '((0 . "LTYPE") (2 . "DASHED") (70 . 0) (3 . "Dashed __ __ __"))))
(layer "ROOM" 3)
(layer "DUCT" 1)
(layer "TEXT" 7)

;; The room outline.
(line '(0.0 0.0 0.0) '(8000.0 0.0 0.0) "ROOM")
(line '(8000.0 0.0 0.0) '(8000.0 5000.0 0.0) "ROOM")
(line '(8000.0 5000.0 0.0) '(0.0 5000.0 0.0) "ROOM")
(line '(0.0 5000.0 0.0) '(0.0 0.0 0.0) "ROOM")
(entmake '((0 . "TEXT") (8 . "TEXT") (10 400.0 4400.0 0.0) (40 . 250.0) (1 . "Office 1.04")))

;; The supply run: the two sides of a 400 wide duct.
(line '(1000.0 2300.0 0.0) '(7000.0 2300.0 0.0) "DUCT")
(line '(1000.0 2700.0 0.0) '(7000.0 2700.0 0.0) "DUCT")
(entmake '((0 . "TEXT") (8 . "TEXT") (10 3000.0 2850.0 0.0) (40 . 150.0) (1 . "400x400 supply")))

;; The return run, dashed in blue.
(entmake '((0 . "LINE") (8 . "DUCT") (6 . "DASHED") (62 . 5)
           (10 1000.0 900.0 0.0) (11 7000.0 900.0 0.0)))

;; The diffuser: a square with its diagonals, defined once and placed twice.
(entmake '((0 . "BLOCK") (2 . "DIFFUSER") (70 . 0) (10 0.0 0.0 0.0)))
(line '(-250.0 -250.0 0.0) '(250.0 -250.0 0.0) "0")
(line '(250.0 -250.0 0.0) '(250.0 250.0 0.0) "0")
(line '(250.0 250.0 0.0) '(-250.0 250.0 0.0) "0")
(line '(-250.0 250.0 0.0) '(-250.0 -250.0 0.0) "0")
(line '(-250.0 -250.0 0.0) '(250.0 250.0 0.0) "0")
(line '(-250.0 250.0 0.0) '(250.0 -250.0 0.0) "0")
(entmake '((0 . "ENDBLK")))
(entmake '((0 . "INSERT") (2 . "DIFFUSER") (8 . "DUCT") (10 2000.0 2500.0 0.0)))
(entmake '((0 . "INSERT") (2 . "DIFFUSER") (8 . "DUCT") (10 6000.0 2500.0 0.0)))

(command "_.ZOOM" "_E")
(princ (strcat "\n" (itoa (sslength (ssget "X"))) " entities drawn"))
(princ)
