// Rectification with OpenCV: ORB (or SIFT) features matched with a ratio
// test, the fundamental matrix by RANSAC, stereoRectifyUncalibrated, then
// warpPerspective and a crop to the part both views cover.
#include "rectification.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/flann.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Fewer inliers than this cannot tell a camera motion from chance.
constexpr int INLIERS_MIN = 20;
// ORB's matches are trusted from this many inliers on; below, SIFT is tried.
constexpr int INLIERS_ORB = 100;
// Rows that match within these (median and 90th percentile, in pixels) are kept as they are.
constexpr double ALIGNEES_MEDIANE = 0.5, ALIGNEES_P90 = 1.0;
// A rectification is refused when the part both views cover is smaller than
// this share of the width or of the height, or when rows stay further apart.
constexpr double PART_GARDEE_MIN = 0.6;
constexpr double ECART_APRES_MAX = 1.0;

struct Paires {
    std::vector<cv::Point2f> g, d;
};

cv::Mat vue(const Photo& p) { return cv::Mat(p.hauteur, p.largeur, CV_8UC3, const_cast<uint8_t*>(p.bgr.data())); }

// The matched points of the two grey views: each left descriptor's nearest
// right one, kept when clearly nearer than the second nearest. The nearest
// two are looked up in hash tables of the binary ORB descriptors (a quarter
// of the time of comparing every pair, the same matches found on photos) or
// in k-d trees of the SIFT ones.
Paires apparier(const cv::Mat& g, const cv::Mat& d, bool sift, int& appariements) {
    cv::Ptr<cv::Feature2D> detecteur;
    if (sift)
        detecteur = cv::SIFT::create(4000);
    else
        detecteur = cv::ORB::create(4000);
    std::vector<cv::KeyPoint> kg, kd;
    cv::Mat dg, dd;
    detecteur->detectAndCompute(g, cv::noArray(), kg, dg);
    detecteur->detectAndCompute(d, cv::noArray(), kd, dd);
    Paires p;
    appariements = 0;
    if (kg.size() < 2 || kd.size() < 2) return p;
    std::vector<std::vector<cv::DMatch>> voisins;
    if (sift)
        cv::FlannBasedMatcher().knnMatch(dg, dd, voisins, 2);
    else
        cv::FlannBasedMatcher(cv::makePtr<cv::flann::LshIndexParams>(6, 12, 1)).knnMatch(dg, dd, voisins, 2);
    for (const auto& v : voisins)
        if (v.size() == 2 && v[0].distance < 0.75f * v[1].distance) {
            p.g.push_back(kg[v[0].queryIdx].pt);
            p.d.push_back(kd[v[0].trainIdx].pt);
        }
    appariements = static_cast<int>(p.g.size());
    return p;
}

cv::Point2d appliquer(const cv::Matx33d& h, cv::Point2d p) {
    const cv::Vec3d q = h * cv::Vec3d(p.x, p.y, 1);
    return {q[0] / q[2], q[1] / q[2]};
}

double mediane(std::vector<double> v) {
    if (v.empty()) return 0;
    auto milieu = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), milieu, v.end());
    return *milieu;
}

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    auto k = v.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), k, v.end());
    return *k;
}

// Vertical distances of the pairs once each view is transformed.
std::vector<double> ecarts(const Paires& p, const cv::Matx33d& hg, const cv::Matx33d& hd) {
    std::vector<double> e;
    for (size_t i = 0; i < p.g.size(); ++i) e.push_back(std::fabs(appliquer(hg, p.g[i]).y - appliquer(hd, p.d[i]).y));
    return e;
}

// A similarity of the points to a mean distance of sqrt(2) from the origin,
// which keeps the least-squares systems below well conditioned.
cv::Matx33d normalisation(const std::vector<cv::Point2d>& p) {
    cv::Point2d c(0, 0);
    for (const auto& q : p) c += q;
    c *= 1.0 / static_cast<double>(p.size());
    double r = 0;
    for (const auto& q : p) r += cv::norm(q - c);
    const double s = r > 0 ? std::sqrt(2.0) * static_cast<double>(p.size()) / r : 1.0;
    return {s, 0, -s * c.x, 0, s, -s * c.y, 0, 0, 1};
}

// stereoRectifyUncalibrated leaves free every transform that keeps rows on
// rows, applied to both views: it often turns, shears or bends the left view
// for nothing. G, of that form ([g11 g12 g13; 0 g22 g23; 0 g32 1]), is fitted
// so that G * h1 moves the left view as little as possible.
cv::Matx33d garder_vue_gauche(const cv::Matx33d& h1, int largeur, int hauteur) {
    std::vector<cv::Point2d> grille, image;
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 9; ++i) {
            grille.emplace_back((largeur - 1) * i / 8.0, (hauteur - 1) * j / 8.0);
            image.push_back(appliquer(h1, grille.back()));
        }
    const cv::Matx33d np = normalisation(grille), nq = normalisation(image);
    const int n = static_cast<int>(grille.size());
    cv::Mat a = cv::Mat::zeros(2 * n, 6, CV_64F), b(2 * n, 1, CV_64F);
    for (int k = 0; k < n; ++k) {
        const cv::Point2d p = appliquer(np, grille[k]), q = appliquer(nq, image[k]);
        // x (g32 qy + 1) = g11 qx + g12 qy + g13 and y (g32 qy + 1) = g22 qy + g23
        double* ex = a.ptr<double>(k);
        ex[0] = q.x, ex[1] = q.y, ex[2] = 1, ex[5] = -p.x * q.y;
        b.at<double>(k) = p.x;
        double* ey = a.ptr<double>(n + k);
        ey[3] = q.y, ey[4] = 1, ey[5] = -p.y * q.y;
        b.at<double>(n + k) = p.y;
    }
    cv::Mat g;
    cv::solve(a, b, g, cv::DECOMP_SVD);
    const double* v = g.ptr<double>();
    const cv::Matx33d gn(v[0], v[1], v[2], 0, v[3], v[4], 0, v[5], 1);
    return np.inv() * gn * nq;
}

// The right view's columns, moved along their rows (x -> a x + b y + c) so
// that each pair's horizontal shift stays what it was in the photos: the
// disparities keep their sign and size.
cv::Matx33d garder_decalages(const Paires& p, const cv::Matx33d& hg, const cv::Matx33d& hd) {
    const int n = static_cast<int>(p.g.size());
    cv::Mat a(n, 3, CV_64F), b(n, 1, CV_64F);
    for (int k = 0; k < n; ++k) {
        const cv::Point2d g = appliquer(hg, p.g[k]), d = appliquer(hd, p.d[k]);
        a.at<double>(k, 0) = d.x, a.at<double>(k, 1) = d.y, a.at<double>(k, 2) = 1;
        b.at<double>(k) = g.x - (p.g[k].x - p.d[k].x);
    }
    cv::Mat c;
    cv::solve(a, b, c, cv::DECOMP_SVD);
    const double* v = c.ptr<double>();
    return {v[0], v[1], v[2], 0, 1, 0, 0, 0, 1};
}

// The fallback for pairs whose matches lie on one plane (a wall, a board),
// from which no fundamental matrix can be told: the right view's rows are
// moved onto the left view's by y -> a x + b y + c, fitted to the inliers,
// then again without those it fits worst.
cv::Matx33d aligner_rangees(const Paires& p) {
    std::vector<size_t> gardes(p.g.size());
    for (size_t i = 0; i < gardes.size(); ++i) gardes[i] = i;
    cv::Matx33d h = cv::Matx33d::eye();
    for (int passe = 0; passe < 2 && gardes.size() >= 3; ++passe) {
        cv::Mat a(static_cast<int>(gardes.size()), 3, CV_64F), b(static_cast<int>(gardes.size()), 1, CV_64F);
        for (size_t k = 0; k < gardes.size(); ++k) {
            const int r = static_cast<int>(k);
            a.at<double>(r, 0) = p.d[gardes[k]].x, a.at<double>(r, 1) = p.d[gardes[k]].y, a.at<double>(r, 2) = 1;
            b.at<double>(r) = p.g[gardes[k]].y;
        }
        cv::Mat c;
        cv::solve(a, b, c, cv::DECOMP_SVD);
        const double* v = c.ptr<double>();
        h = cv::Matx33d(1, 0, 0, v[0], v[1], v[2], 0, 0, 1);
        const std::vector<double> e = ecarts(p, cv::Matx33d::eye(), h);
        const double limite = std::max(1.0, 3 * mediane(e));
        std::vector<size_t> restent;
        for (size_t k : gardes)
            if (e[k] <= limite) restent.push_back(k);
        gardes.swap(restent);
    }
    return h;
}

// The largest rectangle, found by shaving the worst border line off one at
// a time, in which both warped views hold only pixels of their photos.
cv::Rect partie_commune(int largeur, int hauteur, const cv::Matx33d& hg, const cv::Matx33d& hd) {
    const cv::Size taille(largeur, hauteur);
    const cv::Mat plein(taille, CV_8U, cv::Scalar(255));
    cv::Mat mg, md;
    cv::warpPerspective(plein, mg, cv::Mat(hg), taille, cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
    cv::warpPerspective(plein, md, cv::Mat(hd), taille, cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
    const cv::Mat valide = (mg == 255) & (md == 255);
    int x0 = 0, y0 = 0, x1 = largeur, y1 = hauteur;
    const auto manque_ligne = [&](int y) {
        return static_cast<double>(x1 - x0 - cv::countNonZero(valide(cv::Range(y, y + 1), cv::Range(x0, x1)))) / (x1 - x0);
    };
    const auto manque_colonne = [&](int x) {
        return static_cast<double>(y1 - y0 - cv::countNonZero(valide(cv::Range(y0, y1), cv::Range(x, x + 1)))) / (y1 - y0);
    };
    while (x1 > x0 && y1 > y0) {
        const double bords[4] = {manque_ligne(y0), manque_ligne(y1 - 1), manque_colonne(x0), manque_colonne(x1 - 1)};
        const int pire = static_cast<int>(std::max_element(bords, bords + 4) - bords);
        if (bords[pire] == 0) break;
        if (pire == 0) ++y0;
        if (pire == 1) --y1;
        if (pire == 2) ++x0;
        if (pire == 3) --x1;
    }
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

struct Essai {
    cv::Matx33d hg, hd;
    cv::Rect partie;
    double ecart_apres = 0;
};

// True when the transforms keep enough of both views and bring the rows
// together. A homography holds at any scale, a negative one too: each is
// first scaled so that it maps the photo's corners with a positive last
// coordinate, which no photo crossing the horizon of its warp allows.
bool evaluer(const Paires& p, int largeur, int hauteur, Essai& e) {
    for (cv::Matx33d* h : {&e.hg, &e.hd}) {
        int positifs = 0, negatifs = 0;
        for (cv::Point2d coin : {cv::Point2d(0, 0), cv::Point2d(largeur, 0), cv::Point2d(0, hauteur),
                                 cv::Point2d(largeur, hauteur)}) {
            const double w = (*h * cv::Vec3d(coin.x, coin.y, 1))[2];
            positifs += w > 0;
            negatifs += w < 0;
        }
        if (negatifs == 4) *h = -1.0 * *h;
        else if (positifs != 4) return false;
    }
    e.partie = partie_commune(largeur, hauteur, e.hg, e.hd);
    e.ecart_apres = mediane(ecarts(p, e.hg, e.hd));
    return e.partie.width >= PART_GARDEE_MIN * largeur && e.partie.height >= PART_GARDEE_MIN * hauteur &&
           e.ecart_apres <= ECART_APRES_MAX;
}

Photo recadrer(const Photo& p, const cv::Matx33d& h, cv::Rect partie) {
    cv::Mat sortie;
    cv::warpPerspective(vue(p), sortie, cv::Mat(h), cv::Size(p.largeur, p.hauteur), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT);
    Photo r;
    r.largeur = partie.width;
    r.hauteur = partie.height;
    r.bgr.resize(static_cast<size_t>(r.largeur) * r.hauteur * 3);
    for (int y = 0; y < r.hauteur; ++y)
        std::copy_n(sortie.ptr<uint8_t>(partie.y + y) + 3 * partie.x, static_cast<size_t>(r.largeur) * 3,
                    &r.bgr[static_cast<size_t>(y) * r.largeur * 3]);
    return r;
}

}  // namespace

bool rectifier(Photo& gauche, Photo& droite, Rectification& r, std::string& erreur) try {
    r = Rectification{};
    const int w = gauche.largeur, h = gauche.hauteur;
    cv::Mat gg, gd;
    cv::cvtColor(vue(gauche), gg, cv::COLOR_BGR2GRAY);
    cv::cvtColor(vue(droite), gd, cv::COLOR_BGR2GRAY);
    bool assez = false;
    for (bool sift : {false, true}) {
        r.detecteur = sift ? "SIFT" : "ORB";
        r.alignement = Alignement::indisponible;
        Paires toutes = apparier(gg, gd, sift, r.appariements);
        r.inliers = 0;
        if (r.appariements < 8) continue;
        std::vector<uchar> masque;
        const cv::Mat f = cv::findFundamentalMat(toutes.g, toutes.d, cv::USAC_MAGSAC, 1.0, 0.999, 10000, masque);
        Paires p;
        for (size_t i = 0; i < masque.size(); ++i)
            if (masque[i]) {
                p.g.push_back(toutes.g[i]);
                p.d.push_back(toutes.d[i]);
            }
        r.inliers = static_cast<int>(p.g.size());
        if (f.rows != 3 || r.inliers < (sift ? INLIERS_MIN : INLIERS_ORB)) continue;
        assez = true;
        const std::vector<double> avant = ecarts(p, cv::Matx33d::eye(), cv::Matx33d::eye());
        r.ecart_avant = mediane(avant);
        std::vector<double> decalages;
        for (size_t i = 0; i < p.g.size(); ++i) decalages.push_back(p.g[i].x - p.d[i].x);
        r.decalage = mediane(decalages);
        if (r.ecart_avant <= ALIGNEES_MEDIANE && quantile(avant, 0.9) <= ALIGNEES_P90) {
            r.alignement = Alignement::deja_alignees;
            r.ecart_apres = r.ecart_avant;
            return true;
        }
        Essai e;
        cv::Mat h1, h2;
        if (cv::stereoRectifyUncalibrated(p.g, p.d, f, cv::Size(w, h), h1, h2)) {
            const cv::Matx33d gauche_garde = garder_vue_gauche(cv::Matx33d(h1), w, h);
            e.hg = gauche_garde * cv::Matx33d(h1);
            e.hd = gauche_garde * cv::Matx33d(h2);
            e.hd = garder_decalages(p, e.hg, e.hd) * e.hd;
            r.alignement = Alignement::projective;
        }
        if (r.alignement != Alignement::projective || !evaluer(p, w, h, e)) {
            e.hg = cv::Matx33d::eye();
            e.hd = aligner_rangees(p);
            r.alignement = Alignement::verticale;
            if (!evaluer(p, w, h, e)) continue;
        }
        r.ecart_apres = e.ecart_apres;
        r.x0 = e.partie.x;
        r.y0 = e.partie.y;
        gauche = recadrer(gauche, e.hg, e.partie);
        droite = recadrer(droite, e.hd, e.partie);
        return true;
    }
    r.alignement = Alignement::indisponible;
    if (!assez)
        erreur = "too few points found in both photos (" + std::to_string(r.inliers) + " matched, " +
                 std::to_string(INLIERS_MIN) + " needed): are they two views of the same scene?";
    else
        erreur = "the rows of the two photos could not be aligned (the matched points fit no camera motion)";
    return false;
} catch (const cv::Exception& e) {
    erreur = "OpenCV stopped: " + e.err;
    return false;
}
