;;; Rooms and ducts: two rooms inserted and given their corners and leaders as the product
;;; does, a corridor drawn with the room jig from examples/rooms-input.txt, and a supply run
;;; of ducts across them. The room functions need a project beside the drawing:
;;;   cadhost --new-project /tmp/rooms
;;;   cadhost /tmp/rooms/plan.dwg --input examples/rooms-input.txt -l examples/rooms.lsp \
;;;           --svg examples/rooms.svg
(setvar "DIMSCALE" 48.0)

(defun room (index name label corners end middle / r)
  (setq r (qv_hvac-room-insert index "ROOMARROW" 6.0 name nil label))
  (qv_hvac-room-updateLabel r name)
  (qv_hvac-room-setPoints r corners)
  (qv_hvac-room-setLeaderLocation r T end middle)
  r)

(room 1 "Office 1.04" '(30.0 150.0)
      '((0.0 0.0) nil (240.0 0.0) nil (240.0 180.0) nil (0.0 180.0) T)
      '(0.0 120.0) '(12.0 150.0))
(room 2 "Meeting 1.05" '(270.0 150.0)
      '((240.0 0.0) nil (480.0 0.0) T (480.0 180.0) nil (240.0 180.0) nil)
      '(480.0 60.0) '(420.0 150.0))

;; The corridor, picked on the command line: four corners, Enter, then the label's place.
(setq corridor (qv_hvac-room-draw 3 "ROOMARROW" 6.0 "Corridor 1.01"))

;; A supply run along the rooms and a branch into the meeting room.
(defun duct (key from to)
  (entmake (list '(0 . "QVDUCT") '(100 . "QvDuct") (cons 10 from) (cons 11 to) (cons 90 key)
                 '(1 . "X"))))
(duct 1 '(20.0 240.0 108.0) '(300.0 240.0 108.0))
(duct 2 '(300.0 240.0 108.0) '(460.0 240.0 108.0))
(duct 3 '(300.0 240.0 108.0) '(300.0 90.0 108.0))

(princ (strcat "\nrooms " (itoa (length (ssgetx-room)))
               ", room at the branch's end " (itoa (qv_hvac-room-find '(300.0 90.0)))
               ", corridor area " (rtos (qv_hvac-room-getArea corridor) 2 0)))
(princ)
