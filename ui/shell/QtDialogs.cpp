/*
 * Implements the Dialogs interface with Qt message boxes, file dialogs and the FControllo check
 * window, all parented to m_parent. Texts are normalised to newlines, and an empty title becomes
 * programTitle(). message and ask build a QMessageBox with Italian button captions. ask maps the
 * program's Buttons and Answer values to Qt standard buttons and maps the result back again.
 */
#include "QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "FControllo.h"
#include "QtTranslations.h"

namespace vespo {

namespace {

// Any value without its own case, None included, gives a box with no icon.
QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Multi-line messages join their lines with a carriage return.
QString shown(const QString& text)
{
    // "\r\n" must be replaced first. Replacing lone "\r" first would turn "a\r\nb" into "a\n\nb",
    // an empty line. In this order, "a\r\nb\rc" becomes "a\nb\nc".
    return QString(text)
        .replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QString titleOr(const QString& title)
{
    return title.isEmpty() ? programTitle() : title;
}

} // namespace

QtDialogs::QtDialogs(QWidget* parent) : m_parent(parent)
{
    // Qt's standard texts turn Italian as soon as the first dialogs object is created.
    QtTranslations::installItalian();
}

void QtDialogs::message(const QString& text, const QString& title, Icon icon)
{
    QMessageBox box(toQt(icon), titleOr(title), shown(text), QMessageBox::Ok, m_parent);
    box.exec();
}

Answer QtDialogs::question(const QString& text, const QString& title, Buttons buttons, Icon icon)
{
    // Ok is no button of a Yes/No box: the box keeps its own default.
    return ask(text, title, buttons, icon, Answer::Ok);
}

Answer QtDialogs::ask(const QString& text, const QString& title, Buttons buttons, Icon icon,
                      Answer defaultButton)
{
    // Buttons::Ok, and any other value, gives a box with only Ok.
    QMessageBox::StandardButtons qtButtons = QMessageBox::Ok;
    if (buttons == Buttons::YesNo)
        qtButtons = QMessageBox::Yes | QMessageBox::No;
    else if (buttons == Buttons::YesNoCancel)
        qtButtons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(toQt(icon), titleOr(title), shown(text), qtButtons, m_parent);
    if (auto* yes = box.button(QMessageBox::Yes))
        yes->setText(QStringLiteral("&Sì"));
    if (auto* no = box.button(QMessageBox::No))
        no->setText(QStringLiteral("&No"));
    if (auto* cancel = box.button(QMessageBox::Cancel))
        cancel->setText(QStringLiteral("Annulla"));
    // Ok is the fallback default. In a Yes/No or Yes/No/Cancel box, button(Ok) is null, so
    // setDefaultButton is skipped and the box keeps its own default.
    const QMessageBox::StandardButton standard = defaultButton == Answer::Yes      ? QMessageBox::Yes
                                                 : defaultButton == Answer::No     ? QMessageBox::No
                                                 : defaultButton == Answer::Cancel ? QMessageBox::Cancel
                                                                                   : QMessageBox::Ok;
    if (auto* chosen = box.button(standard))
        box.setDefaultButton(qobject_cast<QPushButton*>(chosen));
    // A result that is not Yes, No or Cancel gives Ok for an Ok box and Cancel for any other box.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

QString QtDialogs::openFile(const QString& title, const QString& folder, const QString& filter)
{
    // Qt's file dialogs return an empty string (or an empty list) when the user cancels.
    return QFileDialog::getOpenFileName(m_parent, title, folder, filter);
}

QStringList QtDialogs::openFiles(const QString& title, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileNames(m_parent, title, folder, filter);
}

QString QtDialogs::saveFile(const QString& title, const QString& proposedPath, const QString& filter)
{
    return QFileDialog::getSaveFileName(m_parent, title, proposedPath, filter);
}

QString QtDialogs::chooseFolder(const QString& title, const QString& folder)
{
    return QFileDialog::getExistingDirectory(m_parent, title, folder);
}

void QtDialogs::beep()
{
    QApplication::beep();
}

Answer QtDialogs::review(const QString& title, const QString& text, const QStringList& headers,
                         const QList<QStringList>& rows, const QString& goOn, const QString& stop)
{
    FControllo window(title, text, headers, rows, goOn, stop, m_parent);
    // An accepted check window counts as Yes. Any other close counts as No.
    return window.exec() == QDialog::Accepted ? Answer::Yes : Answer::No;
}

} // namespace vespo
