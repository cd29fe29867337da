#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace vespo {

// The command line of the headless commands: "--name", "--name VALUE" or
// "--name=VALUE" anywhere among the arguments, "--" ends the options; "-h" is
// "--help". Errors are described in Italian for standard error.
class OptionParser
{
  public:
    struct Option
    {
        QString name;        // without the dashes
        QString description; // for the help
        QString valueName;   // empty for an option that takes no value
    };

    explicit OptionParser(QList<Option> options) : m_options(std::move(options)) {}

    // False, with error() saying why, for an unknown option or a missing value.
    bool parse(const QStringList& arguments);
    const QString& error() const { return m_error; }

    bool isSet(const QString& name) const { return m_values.contains(name); }
    QString value(const QString& name) const { return m_values.value(name); }
    const QStringList& positional() const { return m_positional; }

    // The options' lines of a help text, descriptions aligned.
    static QString describe(const QList<Option>& options);

  private:
    const Option* find(const QString& name) const;

    QList<Option> m_options;
    QHash<QString, QString> m_values;
    QStringList m_positional;
    QString m_error;
};

} // namespace vespo
