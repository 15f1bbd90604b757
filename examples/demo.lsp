(princ "demo")
