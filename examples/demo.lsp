; A short tour of what the HVAC module answers today, run through cadhost.
(princ "\nHVAC module functions defined in this drawing: ")
(princ (type qvDuct))

; The loads store: the product sums wall and room loads while it calculates a building.
(qv_hvac-loads-resetWallData)
(qv_hvac-loads-resetRoomData)
(qv_hvac-loads-storeWallData 1 2 3 "dWall" 1250.5 "dGlass" 310.25)
(qv_hvac-loads-storeWallData 1 2 3 "dWall" 200.0)
(princ "\nWall loads of (1 2 3): ")
(prin1 (qv_hvac-loads-getWallData 1 2 3))

(qv_hvac-loads-storeRoomData 1 2 0 "dRoof" 980.0 "iCoolingCFM" 410.9 "iCoolingCFM" 10.9)
(setq room (qv_hvac-loads-getRoomData 1 2 0 "_r"))
(princ "\nRoom roof load: ")
(princ (cdr (assoc "dRoof_r" room)))
(princ "\nRoom cooling air (each addition truncated): ")
(princ (cdr (assoc "iCoolingCFM_r" room)))

(princ)
