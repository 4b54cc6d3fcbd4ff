/*
 * Rebuilds an operation's answer from the normalised store as compact JSON text in a reused
 * buffer, then parses it once into a QJsonObject. readRoot walks the plan's root fields, records a
 * dependency for each and writes each value. writeValue switches on the stored variant, follows
 * references into entities (recording them as dependencies) and embedded objects through
 * writeObject, and recurses into lists. Any field the store lacks makes the read incomplete, and
 * the result is nullopt.
 */
#include "app/api/cache/cache_read.h"

#include <QJsonDocument>
#include <QLocale>
#include <cmath>

namespace vl::api::cache {

void appendJsonString(std::string& out, QStringView text) {
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    const qsizetype n = text.size();
    const QChar* s = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = s[i].unicode();
        if (c < 0x80) {
            switch (c) {
            case '"': out.append("\\\"", 2); break;
            case '\\': out.append("\\\\", 2); break;
            case '\n': out.append("\\n", 2); break;
            case '\r': out.append("\\r", 2); break;
            case '\t': out.append("\\t", 2); break;
            default:
                if (c < 0x20) {
                    const char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                    out.append(esc, 6);
                } else {
                    out.push_back(char(c));
                }
            }
            continue;
        }
        // A valid surrogate pair is combined into one code point and both units are consumed:
        // U+1F600 is written as 4 bytes.
        if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), s[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            c = 0xfffd;  // a lone half of a pair
        }
        char bytes[4];
        int len;
        if (c < 0x800) {
            bytes[0] = char(0xc0 | (c >> 6));
            bytes[1] = char(0x80 | (c & 0x3f));
            len = 2;
        } else if (c < 0x10000) {
            bytes[0] = char(0xe0 | (c >> 12));
            bytes[1] = char(0x80 | ((c >> 6) & 0x3f));
            bytes[2] = char(0x80 | (c & 0x3f));
            len = 3;
        } else {
            bytes[0] = char(0xf0 | (c >> 18));
            bytes[1] = char(0x80 | ((c >> 12) & 0x3f));
            bytes[2] = char(0x80 | ((c >> 6) & 0x3f));
            bytes[3] = char(0x80 | (c & 0x3f));
            len = 4;
        }
        out.append(bytes, std::size_t(len));
    }
    out.push_back('"');
}

// JSON has no NaN or infinity, so those become null. Whole values below 2^53 print as integers
// (3.0 gives "3"), and others use the shortest round-trip form.
void appendJsonNumber(std::string& out, double number) {
    if (!std::isfinite(number)) {
        out.append("null", 4);
    } else if (std::floor(number) == number && std::fabs(number) < 9.007199254740992e15) {
        out.append(std::to_string(qint64(number)));
    } else {
        out.append(QByteArray::number(number, 'g', QLocale::FloatingPointShortest).constData());
    }
}

std::optional<QJsonObject> Reader::readRoot(const Plan& plan) {
    out_.clear();  // keeps its capacity
    out_.push_back('{');
    bool complete = true;
    bool first = true;
    for (const PlanField& field : plan.fields) {
        const FieldId id = CompiledOperation::storageOf(field, variables_, store_);
        depend(store_.dependencyOf(kRootQuery, id));
        if (!complete) continue;  // every root field is visited, so a watcher depends on all of them
        const Value* value = store_.lookup(kRootQuery, id);
        // A missing root field marks the read incomplete, but the loop goes on so later fields
        // still record dependencies.
        if (!value) {
            complete = false;
            continue;
        }
        if (!first) out_.push_back(',');
        first = false;
        // jsonKey is appended as is, so it must already hold the quoted name and colon.
        out_.append(field.jsonKey.constData(), std::size_t(field.jsonKey.size()));
        if (!writeValue(field, *value)) complete = false;
    }
    if (!complete) return std::nullopt;
    out_.push_back('}');
    // fromRawData does not copy, so out_ must not change until fromJson returns.
    return QJsonDocument::fromJson(QByteArray::fromRawData(out_.data(), qsizetype(out_.size()))).object();
}

template <typename Lookup>
bool Reader::writeObject(const Plan& plan, Lookup&& lookup) {
    out_.push_back('{');
    bool first = true;
    for (const PlanField& field : plan.fields) {
        const Value* value = lookup(CompiledOperation::storageOf(field, variables_, store_));
        // Unlike the root, a missing nested field aborts the read at once.
        if (!value) return false;
        if (!first) out_.push_back(',');
        first = false;
        out_.append(field.jsonKey.constData(), std::size_t(field.jsonKey.size()));
        if (!writeValue(field, *value)) return false;
    }
    out_.push_back('}');
    return true;
}

bool Reader::writeEntity(const Plan& plan, EntityId entity) {
    return writeObject(plan, [&](const auto& storage) { return store_.lookup(entity, storage); });
}

bool Reader::writeEmbedded(const Plan& plan, const Fields& fields) {
    return writeObject(plan, [&](const auto& storage) { return fields.find(storage); });
}

bool Reader::writeValue(const PlanField& field, const Value& value) {
    // Indices 0 to 4 are null, bool, double, Text and Json; references, embedded objects and lists
    // fall through to the checks below.
    switch (value.v.index()) {
    case 0: out_.append("null", 4); return true;
    case 1: std::get<bool>(value.v) ? out_.append("true", 4) : out_.append("false", 5); return true;
    case 2: appendJsonNumber(out_, std::get<double>(value.v)); return true;
    case 3: appendJsonString(out_, std::get<Text>(value.v).value.toString()); return true;
    case 4: {
        const QJsonValue json = std::get<Json>(value.v).value.toJsonValue();
        out_.append((json.isArray() ? QJsonDocument(json.toArray()) : QJsonDocument(json.toObject()))
                        .toJson(QJsonDocument::Compact)
                        .constData());
        return true;
    }
    default: break;
    }
    if (const Ref* ref = value.ref()) {
        // A reference with no sub-plan cannot be written, so the read counts as incomplete.
        if (!field.sub) return false;
        // Depending on the referenced entity lets a watcher notice changes inside it, not only at
        // the root.
        depend(ref->entity);
        return writeEntity(*field.sub, ref->entity);
    }
    if (const Fields* fields = value.object()) return field.sub && writeEmbedded(*field.sub, *fields);
    if (const ValueList* list = value.list()) {
        out_.push_back('[');
        bool first = true;
        for (const Value& item : *list) {
            if (!first) out_.push_back(',');
            first = false;
            // List items reuse the same field and its sub-plan; one failing item fails the whole
            // read.
            if (!writeValue(field, item)) return false;
        }
        out_.push_back(']');
        return true;
    }
    return false;
}

} // namespace vl::api::cache
