#!/usr/bin/python3
# What a user of OpenCV's block matcher runs, as one process: reads a BMP pair
# in grey, computes StereoBM (numDisparities 128, blockSize 15) and writes the
# disparity as a PNG. Usage: opencv_bm.py LEFT.bmp RIGHT.bmp OUT.png
import sys

import cv2

gauche = cv2.imread(sys.argv[1], cv2.IMREAD_GRAYSCALE)
droite = cv2.imread(sys.argv[2], cv2.IMREAD_GRAYSCALE)
disparite = cv2.StereoBM_create(numDisparities=128, blockSize=15).compute(gauche, droite)
if not cv2.imwrite(sys.argv[3], disparite):
    sys.exit("cannot write " + sys.argv[3])
