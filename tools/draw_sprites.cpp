// Draws the two zik images, an insect seen from above in two leg poses, and
// writes them as 48 x 48 one-bit .bmp files: draw_sprites OUTPUT_DIR writes
// OUTPUT_DIR/ziks.bmp (pose A) and OUTPUT_DIR/ziks2.bmp (pose B).
//
// The insect is black (colour index 0) on white, head up. Only the right half
// is described; every pixel left of the axis takes the value of its mirror
// pixel, so the images are exactly symmetric, as the rotation-free headings
// of the sprite bank need. Everything stays within 23 pixels of the centre so
// that no rotation cuts a foot off.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int SIZE = 48;
constexpr double AXIS = 24.0;  // between columns 23 and 24

struct Point {
    double x, y;
};

// A limb on the right side: a thick polyline from the body outward.
struct Limb {
    std::vector<Point> joints;
    double halfWidth;  // of the first segment; later ones are a little thinner
};

struct Pose {
    Limb antenna;
    std::array<Limb, 3> legs;  // front, middle, hind
};

// A leg from its socket on the thorax: the femur, then at the knee the tibia.
// Angles in degrees from straight outward, positive toward the head.
Limb Leg(Point socket, double femurAngle, double femurLength, double tibiaAngle,
         double tibiaLength) {
    constexpr double degree = 3.14159265358979323846 / 180.0;
    const Point knee = {socket.x + femurLength * std::cos(femurAngle * degree),
                        socket.y - femurLength * std::sin(femurAngle * degree)};
    const Point foot = {knee.x + tibiaLength * std::cos(tibiaAngle * degree),
                        knee.y - tibiaLength * std::sin(tibiaAngle * degree)};
    return {{socket, knee, foot}, 1.1};
}

constexpr Point FRONT_SOCKET = {27.0, 17.0};
constexpr Point MIDDLE_SOCKET = {27.7, 20.0};
constexpr Point HIND_SOCKET = {27.2, 23.0};

double SegmentDistance(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

bool InEllipse(Point p, double cx, double cy, double rx, double ry) {
    const double u = (p.x - cx) / rx, v = (p.y - cy) / ry;
    return u * u + v * v <= 1.0;
}

bool OnLimb(Point p, const Limb& limb) {
    double halfWidth = limb.halfWidth;
    for (std::size_t i = 0; i + 1 < limb.joints.size(); ++i) {
        if (SegmentDistance(p, limb.joints[i], limb.joints[i + 1]) <= halfWidth) return true;
        halfWidth *= 0.8;
    }
    return false;
}

// Head, thorax and abdomen, joined by narrow waists; the same in both poses.
bool OnBody(Point p) {
    return InEllipse(p, AXIS, 10.6, 4.3, 3.7) ||   // head
           InEllipse(p, AXIS, 14.8, 1.5, 1.2) ||   // neck
           InEllipse(p, AXIS, 20.0, 3.7, 4.6) ||   // thorax
           InEllipse(p, AXIS, 25.4, 1.2, 1.2) ||   // waist
           InEllipse(p, AXIS, 34.4, 6.0, 8.6);     // abdomen
}

// Light marks inside the body: the eyes and the bands between the abdomen's
// segments, so that the body does not read as one blob.
bool OnMarking(Point p) {
    const bool eye = InEllipse(p, AXIS + 2.5, 9.5, 0.8, 0.8);
    const bool band = InEllipse(p, AXIS, 34.4, 5.0, 7.6) &&
                      (std::fabs(p.y - 30.5) < 0.6 || std::fabs(p.y - 35.5) < 0.6);
    return eye || band;
}

bool IsInsect(Point p, const Pose& pose) {
    if (OnBody(p)) return !OnMarking(p);
    if (OnLimb(p, pose.antenna)) return true;
    for (const Limb& leg : pose.legs) {
        if (OnLimb(p, leg)) return true;
    }
    return false;
}

// Pose A: front legs reaching forward, middle and hind legs swept back.
const Pose poseA = {
    {{{26.0, 7.6}, {29.8, 5.6}, {31.0, 3.3}}, 0.6},
    {
        Leg(FRONT_SOCKET, 40, 6, 75, 8),
        Leg(MIDDLE_SOCKET, 5, 6, -30, 8),
        Leg(HIND_SOCKET, -30, 6, -70, 9),
    },
};

// Pose B, half a step on: front legs swept back, middle and hind legs
// forward; the antennae spread a little wider.
const Pose poseB = {
    {{{26.0, 7.6}, {29.8, 6.0}, {32.0, 3.8}}, 0.6},
    {
        Leg(FRONT_SOCKET, 25, 6, 55, 8),
        Leg(MIDDLE_SOCKET, 15, 6, -10, 8),
        Leg(HIND_SOCKET, -20, 6, -50, 9),
    },
};

// Rows from the top; true where the insect is.
std::array<std::array<bool, SIZE>, SIZE> Draw(const Pose& pose) {
    std::array<std::array<bool, SIZE>, SIZE> image{};
    for (int y = 0; y < SIZE; ++y) {
        for (int x = SIZE / 2; x < SIZE; ++x) {
            const bool insect = IsInsect({x + 0.5, y + 0.5}, pose);
            image[y][x] = insect;
            image[y][SIZE - 1 - x] = insect;
        }
    }
    return image;
}

void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// 14-byte file header, 40-byte info header, two-entry colour table (black,
// white), then 48 rows of 8 bytes, bottom row first.
std::vector<std::uint8_t> EncodeBmp(const std::array<std::array<bool, SIZE>, SIZE>& image) {
    constexpr int rowBytes = 8;
    constexpr int imageSize = rowBytes * SIZE;
    constexpr int pixelOffset = 14 + 40 + 8;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    PutLittleEndian(out, pixelOffset + imageSize, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, pixelOffset, 4);
    PutLittleEndian(out, 40, 4);
    PutLittleEndian(out, SIZE, 4);
    PutLittleEndian(out, SIZE, 4);  // positive: rows bottom-up
    PutLittleEndian(out, 1, 2);     // planes
    PutLittleEndian(out, 1, 2);     // bits per pixel
    PutLittleEndian(out, 0, 4);     // no compression
    PutLittleEndian(out, imageSize, 4);
    PutLittleEndian(out, 2835, 4);  // 72 dpi
    PutLittleEndian(out, 2835, 4);
    PutLittleEndian(out, 2, 4);     // colours used
    PutLittleEndian(out, 2, 4);     // colours important
    PutLittleEndian(out, 0x00000000, 4);  // index 0: black
    PutLittleEndian(out, 0x00FFFFFF, 4);  // index 1: white
    for (int y = SIZE - 1; y >= 0; --y) {
        for (int byte = 0; byte < rowBytes; ++byte) {
            std::uint8_t bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byte * 8 + bit;
                const bool white = x < SIZE && !image[y][x];
                if (white) bits |= static_cast<std::uint8_t>(0x80 >> bit);
            }
            out.push_back(bits);
        }
    }
    return out;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_sprites OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    if (!WriteFile(dir + "/ziks.bmp", EncodeBmp(Draw(poseA))) ||
        !WriteFile(dir + "/ziks2.bmp", EncodeBmp(Draw(poseB)))) {
        std::fprintf(stderr, "draw_sprites: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
