#!/usr/bin/env python3
"""Writes WORKSPACE/index.html: every picture of images_traitees/ in the order
the steps make them, each with one line on what it shows, the plane found by
step 5 and the answer of the disparity query.

usage: demo_page.py WORKSPACE ETAPE5_OUTPUT DISPARITE_OUTPUT QUERY
(QUERY names the pixel asked for, e.g. "x = 159, y = 40")
"""
import html
import os
import re
import sys

# (file, step, what it shows), in the order the steps write them.
PICTURES = [
    ("image_g_niveaux_gris.bmp", "etape2", "Left image in grey levels."),
    ("image_d_niveaux_gris.bmp", "etape2", "Right image in grey levels."),
    ("image_g_niveaux_gris_egalisee.bmp", "etape2", "Left grey levels computed from the equalised channels."),
    ("image_d_niveaux_gris_egalisee.bmp", "etape2", "Right grey levels computed from the equalised channels."),
    ("image_g_egalisee.bmp", "etape2", "Left image with each colour channel's histogram equalised."),
    ("image_d_egalisee.bmp", "etape2", "Right image with each colour channel's histogram equalised."),
    ("image_g_lissee.bmp", "etape3", "Left grey image after the recursive smoothing filter."),
    ("image_d_lissee.bmp", "etape3", "Right grey image after the recursive smoothing filter."),
    ("image_g_contours_fins.bmp", "etape3", "Thin contours of the left image: its Laplacian, normalised, averaged and equalised."),
    ("image_d_contours_fins.bmp", "etape3", "Thin contours of the right image."),
    ("image_g_contour_large.bmp", "etape3", "Widened contours of the left image (black: contour), plain and equalised grey combined."),
    ("image_d_contour_large.bmp", "etape3", "Widened contours of the right image, combined likewise."),
    ("image_disparite_traitee.bmp", "etape4", "Mask of the left pixels that received a disparity (black)."),
    ("image_disparite_traitee_gris.bmp", "etape4",
     "Disparities over a faded left image: blue for the smallest, then green, red for the largest."),
    ("image_contour_plan1.bmp", "etape5", "Pixels of the dominant plane in red, other matched pixels in green, on white."),
    ("image_contour_plan2.bmp", "etape5", "The same labels over a faded copy of the left image."),
    ("graphique.bmp", "etape5",
     "Disparity against row: each row's disparities (at twice their value), red on the plane's line, green elsewhere."),
]


def first_match(path, pattern):
    try:
        with open(path, encoding="latin-1") as f:
            for line in f:
                m = re.search(pattern, line)
                if m:
                    return m.group(0).strip()
    except OSError:
        pass
    return None


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    workspace, etape5_out, disparite_out, query = sys.argv[1:]
    plane = first_match(etape5_out, r"h\(.*") or "(step 5 printed no equation)"
    answer = first_match(disparite_out, r"disparite du pixel = .*") or "(no answer)"

    rows = []
    for name, step, text in PICTURES:
        rel = os.path.join("images_traitees", name)
        if not os.path.isfile(os.path.join(workspace, rel)):
            text += " (not written)"
        rows.append(
            f'<figure><img src="{html.escape(rel)}" alt="{html.escape(name)}">'
            f"<figcaption><b>{html.escape(name)}</b> <i>({step})</i><br>{html.escape(text)}</figcaption></figure>")

    page = f"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Stereo pipeline results</title>
<style>
body {{ font-family: sans-serif; margin: 1.5em; background: #f4f4f4; }}
figure {{ display: inline-block; vertical-align: top; width: 420px; margin: 0 1em 1.2em 0; }}
img {{ width: 407px; max-width: 100%; image-rendering: pixelated; border: 1px solid #999; background: #fff; }}
figcaption {{ font-size: 0.85em; }}
.result {{ font-family: monospace; font-size: 1.1em; background: #fff; padding: 0.4em; display: inline-block; }}
</style></head>
<body>
<h1>Stereo pipeline results</h1>
<p>Dominant plane found by step 5: <span class="result">{html.escape(plane, quote=False)}</span></p>
<p>Disparity query ({html.escape(query)}): <span class="result">{html.escape(answer, quote=False)}</span></p>
<p>Inputs: <code>images_originales/image_g.bmp</code> and <code>image_d.bmp</code>.
Pictures as the programs wrote them, in the order the steps make them (BMP rows are stored
bottom-up; the browser shows them upright).</p>
{chr(10).join(rows)}
</body></html>
"""
    out = os.path.join(workspace, "index.html")
    with open(out, "w", encoding="utf-8") as f:
        f.write(page)
    print(out)


if __name__ == "__main__":
    main()
