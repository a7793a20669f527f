#!/usr/bin/python3
# Times OpenCV's StereoSGBM (numDisparities 256, blockSize 5) on a BMP pair,
# for comparison with etape4. Usage: opencv_sgbm.py LEFT.bmp RIGHT.bmp [RUNS]
import sys
import time

import cv2

gauche = cv2.imread(sys.argv[1], cv2.IMREAD_COLOR)
droite = cv2.imread(sys.argv[2], cv2.IMREAD_COLOR)
essais = int(sys.argv[3]) if len(sys.argv) > 3 else 3
sgbm = cv2.StereoSGBM_create(minDisparity=0, numDisparities=256, blockSize=5)
meilleur = None
for _ in range(essais):
    debut = time.perf_counter()
    sgbm.compute(gauche, droite)
    duree = time.perf_counter() - debut
    meilleur = duree if meilleur is None else min(meilleur, duree)
print("opencv StereoSGBM %dx%d: %.3f s (best of %d, %d threads)" %
      (gauche.shape[1], gauche.shape[0], meilleur, essais, cv2.getNumThreads()))
