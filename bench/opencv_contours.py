#!/usr/bin/python3
# The outside operation closest to step 3, as one process: reads both images
# of a BMP pair in grey, smooths each (5x5 Gaussian), takes the Laplacian of
# the smoothed image and writes both results as BMP files.
# Usage: opencv_contours.py LEFT.bmp RIGHT.bmp OUT_PREFIX
import sys

import cv2

for cote, chemin in (("g", sys.argv[1]), ("d", sys.argv[2])):
    grise = cv2.imread(chemin, cv2.IMREAD_GRAYSCALE)
    lisse = cv2.GaussianBlur(grise, (5, 5), 0)
    contours = cv2.convertScaleAbs(cv2.Laplacian(lisse, cv2.CV_16S, ksize=3))
    for nom, image in (("lisse", lisse), ("contours", contours)):
        if not cv2.imwrite("%s_%s_%s.bmp" % (sys.argv[3], nom, cote), image):
            sys.exit("cannot write")
