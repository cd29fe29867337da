/*
 * Free helpers for entry forms that make right-aligned captions and locked code boxes, size line
 * edits by character count, pack widgets into a left-aligned grid cell, size lists, select combo
 * entries by text and pick the calendars' opening date.
 */
#include "EntryFormParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include "RunSettings.h"

namespace vespo::formparts {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void lock(QLineEdit* field)
{
    field->setReadOnly(true);
    // NoFocus takes the box out of the Tab order, and painting Base with the Window colour makes
    // it look like background.
    field->setFocusPolicy(Qt::NoFocus);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    field->setPalette(palette);
}

void charWidth(QLineEdit* field, int characters, QChar sample)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    const QSize text(field->fontMetrics().horizontalAdvance(QString(characters, sample)),
                     field->fontMetrics().height());
    // The width of n sample characters goes through the style's CT_LineEdit sizing, which adds the
    // current style's frame and padding; dateWidth asks for 11 zeros.
    field->setFixedWidth(field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, field).width());
}

void charsWidth(QLineEdit* field, int chars, QChar sample)
{
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QString(chars, sample)) + 14);
}

void dateWidth(QLineEdit* field)
{
    charWidth(field, 11);
}

QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    layout->addStretch();
    return box;
}

int listHeight(const QWidget* list)
{
    return list->fontMetrics().height() * 8 + 12;
}

void setComboText(QComboBox* combo, const QString& text)
{
    // Empty text clears the selection (index -1); otherwise the match is exact but
    // case-insensitive, and with no match an editable combo shows the text as typed.
    const int index = text.isEmpty() ? -1 : combo->findText(text, Qt::MatchFixedString);
    combo->setCurrentIndex(index);
    if (index < 0 && combo->isEditable())
        combo->setEditText(text);
}

QDate startDate(const RunSettings& settings)
{
    const QDate date = QDate::fromString(settings.startDate, QStringLiteral("dd/MM/yyyy"));
    // An empty or unparsable setting falls back to today.
    return date.isValid() ? date : QDate::currentDate();
}

} // namespace vespo::formparts
