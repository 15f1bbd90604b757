; A short duct run as fitting solids of the companion module: a transition from a 12 x 8
; rectangular duct to a round 10, a radius elbow, a mitred elbow, and the first two united.
; Run:  build/release/bin/cadhost -l examples/solids.lsp --svg fittings.svg --step fittings.step
(setq transition
  (qv_solid-transition (list 0.0 0.0 0.0) T 12 8 (list 50.0 0.0 0.0) nil 10 10))
(setq bend
  (qv_solid-elbow (list 30.0 0.0 0.0) (list 60.0 0.0 0.0) (list 60.0 60.0 0.0) 10 10 nil 1.5))
(setq mitre
  (qv_solid-elbow (list 60.0 45.0 0.0) (list 60.0 90.0 0.0) (list 100.0 90.0 0.0) 10 10 nil 0))
(qv_hvac-solidUnion transition bend)
(princ "\nFitting solids in the drawing: ")
(princ (sslength (ssget "X")))
(princ)
