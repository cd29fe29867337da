#pragma once

#include <QChar>
#include <QDate>
#include <QString>

#include <initializer_list>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace vespo {

struct RunSettings;

// Small pieces the entry tabs lay their fields out with.
namespace formparts {

// A caption right-aligned before its field.
QLabel* caption(const QString& text, QWidget* parent);
// A code box the user cannot type in: it looks locked and Tab skips it.
void lock(QLineEdit* field);
// That many characters like the sample and a fixed margin (the accounts and transactions tabs).
void charsWidth(QLineEdit* field, int chars, QChar sample = QLatin1Char('0'));
// Wide enough for "dd/mm/yyyy" and no wider.
void dateWidth(QLineEdit* field);
// Wide enough for n characters as wide as the sample ('M' for codes of capitals).
void charWidth(QLineEdit* field, int characters, QChar sample = QLatin1Char('0'));
// The widgets side by side and left-aligned, as one cell of a form's grid.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets);
// Room for the titles and six rows of a list.
int listHeight(const QWidget* list);
// Shows the entry of a list with that text, or types it when the list has none.
void setComboText(QComboBox* combo, const QString& text);
// The day the calendars open on: the start-up date, else the machine's date.
QDate startDate(const RunSettings& settings);

} // namespace formparts

} // namespace vespo
