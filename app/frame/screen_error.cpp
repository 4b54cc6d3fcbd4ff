#include "app/frame/screen_error.h"

#include <QStringList>

namespace vl::frame {

bool isScreenBreakingError(const QString& description) {
    const QString text = description.trimmed();
    // Exceptions thrown by script: "TypeError: Cannot read property 'x' of null", "Error: …".
    static const QStringList kScriptErrors = {
        QStringLiteral("TypeError:"),  QStringLiteral("ReferenceError:"), QStringLiteral("RangeError:"),
        QStringLiteral("SyntaxError:"), QStringLiteral("URIError:"),      QStringLiteral("EvalError:"),
        QStringLiteral("Error:"),
    };
    for (const QString& prefix : kScriptErrors)
        if (text.startsWith(prefix)) return true;
    // A binding whose value does not fit its property: "Unable to assign [undefined] to QString".
    return text.startsWith(QLatin1String("Unable to assign "));
}

} // namespace vl::frame
