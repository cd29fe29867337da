/*
 * Loads a report template, from the "stampe" folder of the given home or else from the shipped
 * data files, and renders it with QVariant values turned into Mustache data. load reads the bytes
 * and hands the text to fromText. fromText takes the first <style> element's rules and splits the
 * text around the "richieste" section into a head, an entry and a tail, each parsed on its own. A
 * caller renders the head once, the entry once per request and the tail once. Parts sits behind a
 * unique_ptr, so a ReportTemplate can be moved but not copied.
 */
#include "ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <kainjow/mustache.hpp>

#include "DataFiles.h"

namespace vespo {

namespace mu = kainjow::mustache;

namespace {

// Converts recursively. A bool stays a Mustache bool, a map becomes an object with UTF-8 keys, and
// a list becomes a list of converted items. Anything else goes through toString, so the int 0
// becomes the text "0", which is not empty and so counts as true in a section. A null QVariant
// gives an empty text, which becomes false.
mu::data toData(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return mu::data(value.toBool());
    case QMetaType::QVariantMap: {
        mu::data object(mu::data::type::object);
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.set(it.key().toStdString(), toData(it.value()));
        return object;
    }
    case QMetaType::QVariantList: {
        mu::data list(mu::data::type::list);
        for (const QVariant& item : value.toList())
            list.push_back(toData(item));
        return list;
    }
    default: {
        // An empty text prints nothing and, unlike in plain Mustache, makes its section
        // skipped: "{{#DATA_FINE}}al {{DATA_FINE}}{{/DATA_FINE}}".
        const QString text = value.toString();
        return text.isEmpty() ? mu::data(false) : mu::data(text.toStdString());
    }
    }
}

} // namespace

// After fromText succeeds, head is always set. entry and tail are either both set or both null.
struct ReportTemplate::Parts
{
    // The whole template, or the part before the entries, the entry and the part after.
    std::unique_ptr<mu::mustache> head;
    std::unique_ptr<mu::mustache> entry;
    std::unique_ptr<mu::mustache> tail;
    QString styleSheet;
};

ReportTemplate::ReportTemplate(std::unique_ptr<Parts> parts) : m_parts(std::move(parts)) {}
ReportTemplate::~ReportTemplate() = default;
ReportTemplate::ReportTemplate(ReportTemplate&&) noexcept = default;
ReportTemplate& ReportTemplate::operator=(ReportTemplate&&) noexcept = default;

std::optional<ReportTemplate> ReportTemplate::load(const QString& home, const QString& fileName,
                                                   QString* error)
{
    // The file "<home>/stampe/<fileName>" takes precedence over the shipped copy of the same name.
    const QString path = QDir(home).filePath(QStringLiteral("stampe/") + fileName);
    QByteArray content;
    if (QFileInfo::exists(path)) {
        QFile file(path);
        // A file that exists but cannot be opened is an error; the shipped copy is not used in its
        // place.
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Impossibile leggere il modello di stampa ") +
                     QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString();
            return std::nullopt;
        }
        content = file.readAll();
    } else {
        content = DataFiles::read(QStringLiteral("stampe/") + fileName);
        // An empty shipped file counts as missing. The message names the path in the home folder.
        if (content.isEmpty()) {
            *error = QStringLiteral("Modello di stampa non trovato: ") + QDir::toNativeSeparators(path);
            return std::nullopt;
        }
    }
    auto parsed = fromText(QString::fromUtf8(content), error);
    if (!parsed)
        *error = QStringLiteral("Modello di stampa ") + fileName + QStringLiteral(" non valido: ") + *error;
    return parsed;
}

std::optional<ReportTemplate> ReportTemplate::fromText(const QString& text, QString* error)
{
    auto parts = std::make_unique<Parts>();
    // Inverted greediness stops the match at the first "</style>", so only the first style element
    // is captured. The element is left in the text, so the head still renders it. The regex is
    // static and compiled once.
    static const QRegularExpression style(QStringLiteral("<style[^>]*>(.*)</style>"),
                                          QRegularExpression::DotMatchesEverythingOption |
                                              QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::InvertedGreedinessOption);
    if (const auto match = style.match(text); match.hasMatch())
        parts->styleSheet = match.captured(1);

    const QString open = QStringLiteral("{{#") + entriesSection() + QStringLiteral("}}");
    const QString close = QStringLiteral("{{/") + entriesSection() + QStringLiteral("}}");
    const qsizetype start = text.indexOf(open);
    // The closing tag is searched for only after the opening one. If either tag is missing, the
    // whole text is parsed as one template, and any "richieste" tags are then handled as an
    // ordinary section.
    const qsizetype end = start < 0 ? -1 : text.indexOf(close, start);
    const auto parse = [error](const QString& part) -> std::unique_ptr<mu::mustache> {
        auto tmpl = std::make_unique<mu::mustache>(part.toStdString());
        if (!tmpl->is_valid()) {
            *error = QString::fromStdString(tmpl->error_message());
            return nullptr;
        }
        return tmpl;
    };
    if (start < 0 || end < 0) {
        if (!(parts->head = parse(text)))
            return std::nullopt;
    } else {
        // Example: "A{{#richieste}}B{{/richieste}}C" gives start 1 and end 16. Both tags are 14
        // characters long, so the entry is mid(15, 1) = "B" and the tail is mid(30) = "C". Parsing
        // stops at the first part that fails.
        if (!(parts->head = parse(text.left(start))) ||
            !(parts->entry = parse(text.mid(start + open.size(), end - start - open.size()))) ||
            !(parts->tail = parse(text.mid(end + close.size()))))
            return std::nullopt;
    }
    return ReportTemplate(std::move(parts));
}

bool ReportTemplate::hasEntries() const
{
    // This is true only when both section tags were found and all three parts parsed.
    return m_parts->entry != nullptr;
}

QString ReportTemplate::styleSheet() const
{
    return m_parts->styleSheet;
}

QString ReportTemplate::render(const QVariantMap& values) const
{
    return QString::fromStdString(m_parts->head->render(toData(values)));
}

QString ReportTemplate::renderEntry(const QVariantMap& values) const
{
    // Without entries, this and renderTail return an empty QString.
    return m_parts->entry ? QString::fromStdString(m_parts->entry->render(toData(values))) : QString();
}

QString ReportTemplate::renderTail(const QVariantMap& values) const
{
    return m_parts->tail ? QString::fromStdString(m_parts->tail->render(toData(values))) : QString();
}

} // namespace vespo
