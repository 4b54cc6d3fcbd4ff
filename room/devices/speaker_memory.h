#pragma once
// The speakers the teacher confirmed hearing the tune on, remembered per machine and output
// device: "velinora.edu.spkOk:" and the output's id (or "default" for the system's default
// output) holds "1". A remembered speaker is not asked again; a "no" forgets it.
#include <QString>
#include <optional>

namespace vl::room {

// The machine's small remembered values (local settings).
class LocalValues {
public:
    virtual ~LocalValues() = default;
    virtual std::optional<QString> value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;
};

// The key of an output device's answer.
QString speakerOkKey(const QString& outputId);

class SpeakerMemory {
public:
    explicit SpeakerMemory(LocalValues& values) : values_(values) {}

    bool confirmed(const QString& outputId) const;
    void remember(const QString& outputId);
    void forget(const QString& outputId);

private:
    LocalValues& values_;
};

} // namespace vl::room
