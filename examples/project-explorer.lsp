;;; The product's "find a device" command as it uses the Project Explorer: the explorer opens on
;;; the duct given (or on none), and when the user finds a duct with Find the drawing's view
;;; moves to it. The project's ducts are rows of tblDuct; their entities carry the row's key
;;; in group 90.
;;;
;;;   cadhost plan.dwg --ui steps.ui -l examples/project-explorer.lsp -e '(explorer-find 2)'

;; The duct entity of a tblDuct key, or nil.
(defun explorer-duct-entity (ix / all i found e)
  (setq all (ssget "X" (list (cons 0 "QVDUCT")))
        i 0)
  (while (and all (not found) (< i (sslength all)))
    (setq e (ssname all i))
    (if (= (cdr (assoc 90 (entget e))) ix) (setq found e))
    (setq i (1+ i)))
  found)

;; Opens the explorer; a duct found is shown in the middle of the view. Answers the
;; explorer's result.
(defun explorer-find (ix / result duct data)
  (setq result (qv_hvac-ProjectExplorer ix 1 ""))
  (if (and result
           (= (cdr (assoc "state" result)) 101)
           (= (cdr (assoc "devType" result)) 1)
           (setq duct (explorer-duct-entity (cdr (assoc "ixL" result)))))
    (progn
      (setq data (entget duct))
      (command "ZOOM" "W" (cdr (assoc 10 data)) (cdr (assoc 11 data)))))
  result)
