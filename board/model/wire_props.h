#pragma once
// Objects and props to and from their protocol form, the text-wire form of SetProps and the
// size guard of text boxes.
#include "board/model/object.h"
#include "board/proto/schema.h"

#include <QString>
#include <cstddef>

namespace vl::board {

namespace pb = ::velinora::collab::v1;

// Encoded props of a text box above this are reduced (or refused, with a formula).
inline constexpr std::size_t TEXT_OP_BYTES = 15 * 1024;

BRun runFromWire(const pb::TextRun& run);
pb::TextRun runToWire(const BRun& run);

// Points decoded, box divided by 10, other present fields copied; trace, dashed, bold and italic
// kept only when true, brush when non-zero, ink when non-empty, runs only when 2 or more or a
// formula run.
BProps propsFromWire(const pb::ObjectProps& props);
// Size rounded and at least 1, box and points × 10 rounded, font size rounded; rotation, locked and
// dashed sent whenever known, trace only when true; run sizes rounded and at least 1.
pb::ObjectProps propsToWire(const BProps& props);

// The props of a SetProps: for a text box bold and italic explicit, runs as the list (2 or more
// runs, or a formula run) or present and empty, so the per-field merge clears old styles. Props
// without text are sent unchanged.
pb::ObjectProps textWireProps(const BProps& props);

BObject objectFromWire(const pb::BoardObject& object);
pb::BoardObject objectToWire(const BObject& object, const QString& ownerUid = {});

enum class TextFit {
    Fits,
    // A multi-style box without formulas reduced to one style, that of its first run.
    Reduced,
    // Over the limit and not reducible (a box with a formula is never reduced): the editor refuses
    // to commit it.
    TooLarge,
};

struct FittedText {
    BProps props;
    TextFit fit = TextFit::Fits;
};

// The 15 KB guard on the text-wire form of a text box's props.
FittedText fitTextProps(const BProps& props);

// Number of bytes `props` take on the wire in text-wire form.
std::size_t textWireBytes(const BProps& props);

} // namespace vl::board
