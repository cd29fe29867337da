/*
 * Writes the vespo(1) manual page in roff from CommandList and from Cli's options and exit codes,
 * so it names the same commands and options as the help. Every text that comes from elsewhere goes
 * through escaped before it joins the page. The fixed sections are written with their escapes
 * already in place.
 */
#include "ManualPage.h"

#include <QStringList>

#include "Cli.h"
#include "CommandList.h"
#include "ProgramVersion.h"
#include "RunSettings.h"

namespace vespo {

namespace {

// Text as roff reads it: backslashes and dashes escaped, no line taken for a request.
QString escaped(const QString& text)
{
    QString out = text;
    // Backslashes are replaced first, so the backslash added for each dash is not escaped again;
    // for example, "a\b-c" becomes "a\eb-c", then "a\eb\-c".
    out.replace(QLatin1Char('\\'), QStringLiteral("\\e"));
    out.replace(QLatin1Char('-'), QStringLiteral("\\-"));
    // A line starting with a dot or an apostrophe would be read as a request; the zero-width \& in
    // front keeps it as text.
    if (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char('\'')))
        out.prepend(QStringLiteral("\\&"));
    return out;
}

QString options(const QList<OptionParser::Option>& list)
{
    QString text;
    for (const OptionParser::Option& option : list) {
        // Each option is a .TP paragraph: the bold name with its dashes, the italic value name if
        // there is one, then the description on the next line; for example, home gives
        // "\fB\-\-home\fR \fICARTELLA\fR".
        text += QStringLiteral(".TP\n\\fB") + escaped(QStringLiteral("--") + option.name) +
                QStringLiteral("\\fR");
        if (!option.valueName.isEmpty())
            text += QStringLiteral(" \\fI") + escaped(option.valueName) + QStringLiteral("\\fR");
        text += QLatin1Char('\n') + escaped(option.description) + QLatin1Char('\n');
    }
    return text;
}

} // namespace

QString ManualPage::roff()
{
    // The .TH date field is empty, and the source field is "vespo " followed by the package
    // version.
    QString page =
        QStringLiteral(".TH VESPO 1 \"\" \"vespo ") + ProgramVersion::package() +
        QStringLiteral("\" \"Comandi utente\"\n"
                       ".SH NOME\n"
                       "vespo \\- risposte alle indagini finanziarie (VESPO V2)\n"
                       ".SH SINTESI\n"
                       ".B vespo\n"
                       "[\\fB\\-\\-home\\fR \\fICARTELLA\\fR]\n"
                       ".br\n"
                       ".B vespo\n"
                       "[\\fB\\-\\-home\\fR \\fICARTELLA\\fR] \\fICOMANDO\\fR [\\fIARGOMENTI\\fR]\n"
                       ".SH DESCRIZIONE\n"
                       "VESPO V2 carica le richieste di indagine finanziaria dell'Agenzia delle Entrate "
                       "e della Guardia di Finanza, ne registra le risposte, scrive i file XML di risposta "
                       "e carica le ricevute di diagnostico.\n"
                       ".PP\n"
                       "Senza comando si apre il programma; con un comando il programma lavora senza "
                       "finestre, scrive i risultati sullo standard output, una riga per elemento, e i "
                       "messaggi sullo standard error.\n"
                       ".SH COMANDI\n");
    for (const auto& command : CommandList::all()) {
        // Each command gets a subsection heading, a synopsis line, a paragraph break, its
        // description as one sentence and then its options.
        page += QStringLiteral(".SS ") + escaped(command->name()) + QLatin1Char('\n');
        page += QStringLiteral("\\fBvespo\\fR ") + escaped(command->name());
        if (!command->synopsis().isEmpty())
            page += QLatin1Char(' ') + escaped(command->synopsis());
        page += QStringLiteral("\n.PP\n");
        // The same sentence as Cli::help: lines joined, first letter capitalized, full stop added.
        QString what = command->description().join(QLatin1Char(' '));
        if (!what.isEmpty())
            what[0] = what[0].toUpper();
        page += escaped(what) + QStringLiteral(".\n");
        page += options(command->options());
    }
    page += QStringLiteral(".SH OPZIONI\n"
                           "Valgono per ogni comando, prima o dopo il suo nome.\n") +
            options(Cli::globalOptions());
    page += QStringLiteral(
        ".SH CARTELLA DEL PROGRAMMA\n"
        "Configurazione, database, allegati e registri stanno in una cartella: quella data con "
        "\\fB\\-\\-home\\fR; senza, quella della variabile \\fBVESPO_HOME\\fR; senza, la cartella "
        "dell'eseguibile se questo gira dalla cartella di compilazione; altrimenti "
        "\\fI~/.local/share/vespo\\fR. \\fBvespo init\\fR (o la prima apertura del programma, dopo "
        "averlo chiesto) la crea e vi copia i file del programma da \\fI/usr/share/vespo\\fR.\n"
        "Un'installazione condivisa da più utenti, per esempio \\fI/srv/vespo\\fR, si usa con "
        "\\fB\\-\\-home /srv/vespo\\fR o \\fBVESPO_HOME=/srv/vespo\\fR.\n"
        ".SH AMBIENTE\n"
        ".TP\n"
        "\\fBVESPO_HOME\\fR\n"
        "La cartella del programma, quando \\fB\\-\\-home\\fR manca.\n"
        ".SH FILE\n"
        ".TP\n"
        "\\fI/usr/share/vespo/\\fR\n"
        "I file del programma che \\fBinit\\fR copia in una nuova installazione: modelli di "
        "configurazione e di stampa, pagine di aiuto, tabelle dei codici, elenco delle divise, schema "
        "della risposta.\n"
        ".TP\n"
        "\\fICARTELLA/configurazione.ini\\fR\n"
        "La configurazione, sezione [opzioni].\n"
        ".TP\n"
        "\\fICARTELLA/DataBase/VESPOV2.sqlite\\fR\n"
        "Il database locale.\n"
        ".SH CODICI DI USCITA\n");
    // The exit codes are read back from Cli::exitCodes: empty lines are dropped, mid(1) drops the
    // heading, and each line's first word is the code. For example, "  2  argomenti sbagliati"
    // trims to "2  argomenti sbagliati". Section 0 is "2", and section 1 onward is " argomenti
    // sbagliati", because the double space leaves an empty field. That is why the text is trimmed
    // again.
    const QStringList codes = Cli::exitCodes().split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
    for (const QString& line : codes) {
        const QString code = line.trimmed().section(QLatin1Char(' '), 0, 0);
        page += QStringLiteral(".TP\n") + code + QLatin1Char('\n') +
                escaped(line.trimmed().section(QLatin1Char(' '), 1).trimmed()) + QLatin1Char('\n');
    }
    // The version section uses RunSettings::release, escaped like any other outside text.
    page += QStringLiteral(".SH VERSIONE\n") + escaped(RunSettings::release()) + QLatin1Char('\n');
    return page;
}

} // namespace vespo
