/*
 * Parses XML property lists by recursive descent over a single forward-only stream reader. The
 * entry points chain: a file's bytes go to the dictionary parser, which calls the general one,
 * which runs a fresh parser to the document's end. Any failure below travels up as an absent
 * value, so a partly read list is not returned. Containers call back into the value reader with a
 * greater depth, which bounds the recursion.
 */
#include "foundation/PropertyList.h"

#include "foundation/CorvaneError.h"
#include "foundation/FileReader.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QXmlStreamReader>

namespace Platform {

namespace {

// Deep enough for any real property list; a hostile nesting fails instead of exhausting the stack.
constexpr int kMaxDepth = 256;

// All methods share the reader's position. Each value method starts on its element's start tag
// and, on success, stops on the matching end tag; the container loops depend on this to recognise
// their own end. After a failure the position is unspecified and the parse has to be abandoned.
class Parser {
public:
    explicit Parser(const QByteArray &bytes) : m_reader(bytes) {}

    // The root may be a <plist> wrapper or a bare value such as <dict>; both must be followed by
    // nothing significant.
    std::optional<QVariant> parseDocument() {
        if (!nextSignificant() || m_reader.tokenType() != QXmlStreamReader::StartElement)
            return std::nullopt;
        std::optional<QVariant> root;
        if (m_reader.name() == u"plist") {
            // <plist version="1.0"> holds exactly one value.
            if (!nextSignificant() || m_reader.tokenType() != QXmlStreamReader::StartElement)
                return std::nullopt;
            root = readValue(0);
            // The next tag has to be the wrapper's end; a second value would show up here as a
            // start element and fail.
            if (!root || !nextSignificant() || m_reader.tokenType() != QXmlStreamReader::EndElement)
                return std::nullopt;
        } else {
            root = readValue(0);
            if (!root)
                return std::nullopt;
        }
        // Only comments and white space may follow; the reader itself rejects a second root.
        while (!m_reader.atEnd()) {
            m_reader.readNext();
            if (m_reader.isCharacters() && !m_reader.isWhitespace())
                return std::nullopt;
        }
        // atEnd() is also true after an error, so leaving the loop does not yet prove the document
        // well-formed.
        if (m_reader.hasError())
            return std::nullopt;
        return root;
    }

private:
    // Moves to the next start or end element, skipping the prolog, comments, processing
    // instructions and white space. False on malformed XML, stray text or the document's end.
    bool nextSignificant() {
        while (!m_reader.atEnd()) {
            switch (m_reader.readNext()) {
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
                return true;
            case QXmlStreamReader::Characters:
                if (!m_reader.isWhitespace())
                    return false;
                break;
            case QXmlStreamReader::EntityReference:
            case QXmlStreamReader::Invalid:
                return false;
            default:
                break;
            }
        }
        return false;
    }

    // Text content of the current element, leaving the reader on its end element; absent when it
    // holds elements or an entity the document does not define.
    std::optional<QString> elementText() {
        // Text can arrive in several pieces, so it is accumulated: "a<!-- x -->b" gives "ab".
        QString text;
        while (!m_reader.atEnd()) {
            switch (m_reader.readNext()) {
            case QXmlStreamReader::Characters:
                text += m_reader.text();
                break;
            case QXmlStreamReader::EndElement:
                return text;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                break;
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // Reads the value whose start element is current, leaving the reader on its end element.
    std::optional<QVariant> readValue(int depth) {
        // The root has depth 0, so a value at depth 256 is still read and one at 257 fails the
        // whole parse.
        if (depth > kMaxDepth)
            return std::nullopt;
        const QStringView name = m_reader.name();
        if (name == u"string") {
            if (auto text = elementText())
                return QVariant(*text);
            return std::nullopt;
        }
        if (name == u"integer")
            return readInteger();
        if (name == u"real")
            return readReal();
        if (name == u"true" || name == u"false") {
            // Decided before elementText() advances, because name is a view into the reader's own
            // data.
            const bool value = name == u"true";
            const auto text = elementText();
            // Even white space between the tags is refused; <true/> and <true></true> are
            // equivalent.
            if (!text || !text->isEmpty())
                return std::nullopt;
            return QVariant(value);
        }
        if (name == u"data")
            return readData();
        if (name == u"date")
            return readDate();
        if (name == u"array")
            return readArray(depth);
        if (name == u"dict")
            return readDict(depth);
        return std::nullopt;
    }

    std::optional<QVariant> readInteger() {
        const auto text = elementText();
        if (!text)
            return std::nullopt;
        // The sign is removed before the base prefix, so "-0x1F" becomes negative, base 16, "1F"
        // and finally -31.
        QString digits = text->trimmed();
        bool negative = false;
        if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
            negative = digits.front() == QLatin1Char('-');
            digits.remove(0, 1);
        }
        int base = 10;
        if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
            base = 16;
            digits.remove(0, 2);
        }
        // toULongLong would accept its own sign and white space; only plain digits are wanted.
        static const QRegularExpression decimal(QStringLiteral("^[0-9]+$"));
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
        // Also refuses what the stripping left over: "--5" still has a sign, and a lone "0x" has
        // no digits.
        if (!(base == 10 ? decimal : hex).match(digits).hasMatch())
            return std::nullopt;
        bool ok = false;
        const quint64 magnitude = digits.toULongLong(&ok, base);
        if (!ok)
            return std::nullopt;
        constexpr quint64 maxPositive = quint64(std::numeric_limits<qint64>::max());
        if (negative) {
            // The negative range reaches one further than the positive: 9223372036854775808 is
            // allowed here and gives the smallest qint64.
            if (magnitude > maxPositive + 1)
                return std::nullopt;
            // The subtraction wraps in unsigned arithmetic, which is well defined, and the
            // conversion restores the sign: 5 becomes 2^64 - 5, then -5. Negating a qint64 instead
            // would overflow for the smallest value.
            return QVariant(qint64(0 - magnitude));
        }
        if (magnitude > maxPositive)
            return std::nullopt;
        return QVariant(qint64(magnitude));
    }

    std::optional<QVariant> readReal() {
        const auto text = elementText();
        if (!text)
            return std::nullopt;
        bool ok = false;
        // The C locale keeps "1.5" readable whatever the user's regional settings are.
        const double value = QLocale::c().toDouble(text->trimmed(), &ok);
        if (!ok)
            return std::nullopt;
        return QVariant(value);
    }

    std::optional<QVariant> readData() {
        const auto text = elementText();
        if (!text)
            return std::nullopt;
        QByteArray base64 = text->toLatin1();
        // Base64 in these files is often wrapped and indented, and the strict decoding below would
        // fail on that white space.
        base64.replace(' ', "").replace('\t', "").replace('\n', "").replace('\r', "");
        const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        // Tests the decoding status, not the length, so an empty element gives an empty byte
        // array.
        if (!decoded)
            return std::nullopt;
        return QVariant(*decoded);
    }

    std::optional<QVariant> readDate() {
        const auto text = elementText();
        if (!text)
            return std::nullopt;
        // One fixed form only: fractional seconds or an offset in place of "Z" are refused.
        static const QRegularExpression form(
            QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})Z$"));
        const auto match = form.match(text->trimmed());
        if (!match.hasMatch())
            return std::nullopt;
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
        // The pattern checks digits, not the calendar: "2023-02-30T10:00:00Z" matches it and is
        // refused here.
        if (!date.isValid() || !time.isValid())
            return std::nullopt;
        return QVariant(QDateTime(date, time, QTimeZone::utc()));
    }

    std::optional<QVariant> readArray(int depth) {
        QVariantList items;
        for (;;) {
            if (!nextSignificant())
                return std::nullopt;
            // This can only be the array's own end tag, since readValue() has consumed those of
            // the items. An empty array ends here at once.
            if (m_reader.tokenType() == QXmlStreamReader::EndElement)
                return QVariant(items);
            auto item = readValue(depth + 1);
            if (!item)
                return std::nullopt;
            items.append(std::move(*item));
        }
    }

    std::optional<QVariant> readDict(int depth) {
        QVariantMap members;
        for (;;) {
            if (!nextSignificant())
                return std::nullopt;
            if (m_reader.tokenType() == QXmlStreamReader::EndElement)
                return QVariant(members);
            // Anything but a key at this position, such as a value without one, makes the
            // dictionary malformed.
            if (m_reader.name() != u"key")
                return std::nullopt;
            const auto key = elementText();
            if (!key)
                return std::nullopt;
            // Every key is followed by its value.
            if (!nextSignificant() || m_reader.tokenType() != QXmlStreamReader::StartElement)
                return std::nullopt;
            auto value = readValue(depth + 1);
            if (!value)
                return std::nullopt;
            // A repeated key replaces the earlier value, so the last one wins. The map sorts by
            // key, so document order is lost.
            members.insert(*key, std::move(*value));
        }
    }

    QXmlStreamReader m_reader;
};

} // namespace

std::optional<QVariant> PropertyList::parse(const QByteArray &bytes) {
    return Parser(bytes).parseDocument();
}

std::optional<QVariantMap> PropertyList::parseDictionary(const QByteArray &bytes) {
    const auto root = parse(bytes);
    // An empty dictionary passes and returns an empty map, which callers can tell from an absent
    // result.
    if (!root || root->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return root->toMap();
}

std::optional<QVariantMap> PropertyList::readDictionaryFile(const QString &path) {
    try {
        // Only the read reports failure by throwing FileReadError, a CorvaneError; malformed
        // content already comes back as absent.
        return parseDictionary(FileReader::readBytes(path));
    } catch (const CorvaneError &) {
        return std::nullopt;
    }
}

} // namespace Platform
