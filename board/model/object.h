#pragma once
// Board objects and their properties in memory (board units, real numbers).
#include "board/model/units.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace vl::board {

// Numbers match the protocol's ObjectType.
enum class ObjectType {
    Unspecified = 0,
    Stroke = 1,
    Highlight = 2,
    Text = 3,
    Line = 4,
    Arrow = 5,
    Rect = 6,
    Ellipse = 7,
    Image = 8,
    Polygon = 9,
};

// Types whose `rotation` turns a frame: images and shapes about the box centre, text about its anchor.
bool isRotatedType(ObjectType type);
// Types drawn as a path of points (strokes, highlights, lines and arrows).
bool isPathType(ObjectType type);

struct Box {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

// One run of a multi-style text box. A non-empty `math` makes it a formula run whose `text`
// is the formula's plain rendering.
struct BRun {
    QString text;
    QString color;
    double fontSize = 30;
    bool bold = false;
    bool italic = false;
    QString math;

    bool isFormula() const { return !math.isEmpty(); }
    friend bool operator==(const BRun&, const BRun&) = default;
};

// Pen versions of a stroke (`brush`).
inline constexpr int BRUSH_SPEED = 1;
inline constexpr int BRUSH_INK = 2;

struct BProps {
    std::optional<QString> color;
    std::optional<double> size;
    std::optional<Box> box;
    std::optional<QString> text;
    std::optional<double> fontSize;
    std::optional<QString> assetId;
    std::vector<double> points; // x0, y0, x1, y1, …
    std::optional<int> rotation; // hundredths of a degree
    std::optional<bool> locked;
    std::optional<bool> trace;
    std::optional<bool> dashed;
    std::optional<int> brush;
    QByteArray ink; // thick-thin pen width factors, one byte per point
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<std::vector<BRun>> runs;

    int pointCount() const { return static_cast<int>(points.size() / 2); }
    Point point(int i) const { return {points[2 * i], points[2 * i + 1]}; }
    friend bool operator==(const BProps&, const BProps&) = default;
};

struct BObject {
    QString id;
    ObjectType type = ObjectType::Unspecified;
    QString groupId;
    QString zKey;
    BProps props;
    friend bool operator==(const BObject&, const BObject&) = default;
};

// Runs of a box are valid when there are at least 2 of them or one formula run, and their texts
// concatenate to `text`.
bool runsKeepable(const std::vector<BRun>& runs);
bool runsMatchText(const std::vector<BRun>& runs, const QString& text);

} // namespace vl::board
