/*
 * Translates board objects and their props between the model and protocol messages. Coordinates
 * pass through toWire and fromWire, with points as delta-encoded flat x,y lists. Optional model
 * fields map to message presence, and false flags and zero values are mostly left off.
 * textWireProps builds on propsToWire for SetProps. textWireBytes measures that form so
 * fitTextProps can keep a text box under TEXT_OP_BYTES by replacing its runs with the first run's
 * style.
 */
#include "board/model/wire_props.h"

#include "board/model/wire_strings.h"
#include "board/proto/points_codec.h"

#include <algorithm>
#include <limits>

namespace vl::board {

namespace {

// Rounds halves upwards, then clamps to [floor, UINT32_MAX]: 0.2 with floor 1 rounds to 0 and is
// raised to 1, and 40.5 becomes 41.
std::uint32_t toUint(double v, std::uint32_t floor)
{
    const std::int64_t r = roundHalfUp(v);
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(r, floor, std::numeric_limits<std::uint32_t>::max()));
}

// Returns a flat x0, y0, x1, y1… list in board units; if the deltas fail to decode, the result is
// empty rather than partial.
std::vector<double> decodePoints(const google::protobuf::RepeatedField<std::int32_t>& field)
{
    std::vector<double> out;
    const auto decoded = proto::decodeDeltas(proto::asSpan(field));
    if (!decoded)
        return out;
    out.reserve(decoded->size() * 2);
    for (const proto::WirePoint& p : *decoded) {
        out.push_back(fromWire(p.x));
        out.push_back(fromWire(p.y));
    }
    return out;
}

void encodePoints(const std::vector<double>& points, google::protobuf::RepeatedField<std::int32_t>* field)
{
    std::vector<proto::WirePoint> wire;
    wire.reserve(points.size() / 2);
    // Walks whole pairs only, so an odd trailing coordinate is ignored.
    for (std::size_t i = 0; i + 1 < points.size(); i += 2)
        wire.push_back({toWire(points[i]), toWire(points[i + 1])});
    auto deltas = proto::encodeDeltas(wire);
    if (!deltas) {
        // Differences beyond sint32 only arise far outside any page; keep them representable.
        constexpr std::int32_t edge = std::numeric_limits<std::int32_t>::max() / 2;
        // With every coordinate in ±(INT32_MAX / 2), any difference between two of them is at most
        // INT32_MAX, so the second encode can fit.
        for (proto::WirePoint& p : wire) {
            p.x = std::clamp(p.x, -edge, edge);
            p.y = std::clamp(p.y, -edge, edge);
        }
        deltas = proto::encodeDeltas(wire);
    }
    // If encoding still fails, the field is left untouched.
    if (deltas)
        proto::assignTo(field, *deltas);
}

bool hasFormula(const std::vector<BRun>& runs)
{
    return std::any_of(runs.begin(), runs.end(), [](const BRun& run) { return run.isFormula(); });
}
} // namespace

BRun runFromWire(const pb::TextRun& run)
{
    BRun out;
    out.text = qstr(run.text());
    out.color = qstr(run.color());
    out.fontSize = run.font_size();
    out.bold = run.bold();
    out.italic = run.italic();
    out.math = qstr(run.math());
    return out;
}

pb::TextRun runToWire(const BRun& run)
{
    pb::TextRun out;
    out.set_text(sstr(run.text));
    out.set_color(sstr(run.color));
    out.set_font_size(toUint(run.fontSize, 1));
    out.set_bold(run.bold);
    out.set_italic(run.italic);
    if (run.isFormula())
        out.set_math(sstr(run.math));
    return out;
}

BProps propsFromWire(const pb::ObjectProps& p)
{
    BProps out;
    if (p.has_color())
        out.color = qstr(p.color());
    if (p.has_size())
        out.size = p.size();
    if (p.has_box())
        out.box = Box{fromWire(p.box().x()), fromWire(p.box().y()), fromWire(p.box().w()), fromWire(p.box().h())};
    if (p.has_text())
        out.text = qstr(p.text());
    if (p.has_font_size())
        out.fontSize = p.font_size();
    if (p.has_asset_id())
        out.assetId = qstr(p.asset_id());
    // Points are decoded unconditionally, so an empty field gives an empty vector.
    out.points = decodePoints(p.points());
    if (p.has_rotation())
        out.rotation = p.rotation();
    if (p.has_locked())
        out.locked = p.locked();
    // These flags are taken only when present and true, so an explicit false reads back as unset.
    if (p.has_trace() && p.trace())
        out.trace = true;
    if (p.has_dashed() && p.dashed())
        out.dashed = true;
    if (p.has_brush() && p.brush() != 0)
        out.brush = static_cast<int>(p.brush());
    if (!p.ink().empty())
        out.ink = QByteArray::fromStdString(p.ink());
    if (p.has_bold() && p.bold())
        out.bold = true;
    if (p.has_italic() && p.italic())
        out.italic = true;
    if (p.has_runs()) {
        std::vector<BRun> runs;
        runs.reserve(p.runs().items_size());
        for (const pb::TextRun& run : p.runs().items())
            runs.push_back(runFromWire(run));
        // runsKeepable decides whether the decoded list is kept; otherwise runs stays unset.
        if (runsKeepable(runs))
            out.runs = std::move(runs);
    }
    return out;
}

pb::ObjectProps propsToWire(const BProps& p)
{
    pb::ObjectProps out;
    if (p.color)
        out.set_color(sstr(*p.color));
    if (p.size)
        out.set_size(toUint(*p.size, 1));
    // Each side is multiplied by 10 and rounded: x 0.05 → 0.5 → 1, y −0.25 → −2.5 → −2, w 10.04 →
    // 100.
    if (p.box) {
        pb::Box* box = out.mutable_box();
        box->set_x(toWire(p.box->x));
        box->set_y(toWire(p.box->y));
        box->set_w(toWire(p.box->w));
        box->set_h(toWire(p.box->h));
    }
    if (p.text)
        out.set_text(sstr(*p.text));
    if (p.fontSize)
        out.set_font_size(toUint(*p.fontSize, 0));
    if (p.assetId)
        out.set_asset_id(sstr(*p.assetId));
    encodePoints(p.points, out.mutable_points());
    if (p.rotation)
        out.set_rotation(*p.rotation);
    if (p.locked)
        out.set_locked(*p.locked);
    // value_or(false) means an explicit false is never sent, unlike dashed below.
    if (p.trace.value_or(false))
        out.set_trace(true);
    if (p.dashed)
        out.set_dashed(*p.dashed);
    // Only positive brush values are sent; 0 or a negative value stays off the wire.
    if (p.brush && *p.brush > 0)
        out.set_brush(static_cast<std::uint32_t>(*p.brush));
    if (!p.ink.isEmpty())
        out.set_ink(p.ink.toStdString());
    if (p.bold)
        out.set_bold(*p.bold);
    if (p.italic)
        out.set_italic(*p.italic);
    if (p.runs && runsKeepable(*p.runs)) {
        pb::TextRuns* runs = out.mutable_runs();
        for (const BRun& run : *p.runs)
            *runs->add_items() = runToWire(run);
    }
    return out;
}

pb::ObjectProps textWireProps(const BProps& props)
{
    pb::ObjectProps out = propsToWire(props);
    if (!props.text)
        return out;
    // An unset bold or italic is sent as an explicit false, so the receiver overwrites older
    // values.
    out.set_bold(props.bold.value_or(false));
    out.set_italic(props.italic.value_or(false));
    // Present and empty when there is no list to keep: the server's merge then drops old runs.
    out.mutable_runs();
    return out;
}

BObject objectFromWire(const pb::BoardObject& object)
{
    BObject out;
    out.id = qstr(object.id());
    // The type enum is cast numerically in both directions.
    out.type = static_cast<ObjectType>(object.type());
    out.groupId = qstr(object.group_id());
    out.zKey = qstr(object.z_key());
    out.props = propsFromWire(object.props());
    return out;
}

pb::BoardObject objectToWire(const BObject& object, const QString& ownerUid)
{
    pb::BoardObject out;
    out.set_id(sstr(object.id));
    out.set_type(static_cast<pb::ObjectType>(object.type));
    out.set_group_id(sstr(object.groupId));
    out.set_z_key(sstr(object.zKey));
    *out.mutable_props() = propsToWire(object.props);
    // An empty ownerUid leaves uid unset.
    if (!ownerUid.isEmpty())
        out.set_uid(sstr(ownerUid));
    return out;
}

std::size_t textWireBytes(const BProps& props)
{
    return textWireProps(props).ByteSizeLong();
}

FittedText fitTextProps(const BProps& props)
{
    // Measured on the text-wire form, the same bytes a SetProps would carry.
    if (textWireBytes(props) <= TEXT_OP_BYTES)
        return {props, TextFit::Fits};
    // Without runs there is nothing to drop, so an oversized plain box is refused.
    if (!props.runs || props.runs->empty())
        return {props, TextFit::TooLarge};
    if (hasFormula(*props.runs))
        return {props, TextFit::TooLarge};
    // The copy keeps the text and every other field; only the style fields are replaced from the
    // first run, and its size is not measured again here.
    BProps reduced = props;
    const BRun& first = props.runs->front();
    reduced.runs.reset();
    reduced.color = first.color;
    reduced.fontSize = first.fontSize;
    // false maps to unset, which textWireProps later sends as an explicit false.
    reduced.bold = first.bold ? std::optional<bool>(true) : std::nullopt;
    reduced.italic = first.italic ? std::optional<bool>(true) : std::nullopt;
    return {reduced, TextFit::Reduced};
}

} // namespace vl::board
