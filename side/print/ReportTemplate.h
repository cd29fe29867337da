#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QVariantMap>

namespace vespo {

// A report template: HTML with Mustache tags, read from the folder "stampe" of the
// program folder (a bank may adapt it there), or the shipped one when that folder
// has none of that name.
//
// Values are texts (QString), flags (bool), objects (QVariantMap) and lists
// (QVariantList of objects); an empty text counts as false in a section. A template holding a section
// "richieste" prints one entry per request: the part before the section, each request's entry and the part
// after are rendered one at a time, so that a long list is never held whole. The rules of its <style> element
// apply to every part.
class ReportTemplate
{
  public:
    ~ReportTemplate();
    ReportTemplate(ReportTemplate&&) noexcept;
    ReportTemplate& operator=(ReportTemplate&&) noexcept;

    // The template of that file name; none, with *error saying why, when it cannot
    // be read or is no valid template.
    static std::optional<ReportTemplate> load(const QString& home, const QString& fileName, QString* error);
    static std::optional<ReportTemplate> fromText(const QString& text, QString* error);

    static QString entriesSection() { return QStringLiteral("richieste"); }
    bool hasEntries() const;
    QString styleSheet() const;

    // The whole template; of one with entries, the part before them.
    QString render(const QVariantMap& values) const;
    // One request's entry and the part after the entries (empty without entries).
    QString renderEntry(const QVariantMap& values) const;
    QString renderTail(const QVariantMap& values) const;

  private:
    struct Parts;
    explicit ReportTemplate(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> m_parts;
};

} // namespace vespo
