/*
 * Implements the modal date picker: a header with month arrows, a month label that opens a 12-row
 * list, a year label and a year scroll bar, then a grid of 37 day labels with a box frame around
 * the chosen cell. The displayed month and year live in the list's current row and the scroll
 * bar's value; changing either through setMonthAndYear or the widgets redraws the grid unless
 * m_initialising is set. A single click frames a cell and writes its date into a hidden label; a
 * double click, or Space/Enter, copies that label into the picked date and accepts. pick runs the
 * dialog and returns that text.
 */
#include "FCale.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>

namespace vespo {

namespace {

// Grid geometry in pixels: cells are 34 by 24, rows are 26 apart, and the grid starts 64 pixels
// down, below the header and weekday row.
constexpr int cellWidth = 34;
constexpr int cellHeight = 24;
constexpr int gridLeft = 10;
constexpr int gridTop = 64;

// Cells fill rows of seven from the left; cell 9, for example, is column 2 of row 1, at x = 10 + 2
// * 34 = 78 and y = 64 + 1 * 26 = 90.
QRect cellRect(int cell)
{
    return {gridLeft + (cell % 7) * cellWidth, gridTop + (cell / 7) * (cellHeight + 2), cellWidth,
            cellHeight};
}

} // namespace

QString FCale::monthName(int month)
{
    static const char* const names[12] = {"Gennaio",   "Febbraio", "Marzo",    "Aprile",
                                          "Maggio",    "Giugno",   "Luglio",   "Agosto",
                                          "Settembre", "Ottobre",  "Novembre", "Dicembre"};
    // A month outside 1 to 12 gives an empty name rather than indexing outside the array.
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

FCale::FCale(const QDate& today, QWidget* parent, const QDate& shown) : QDialog(parent), m_today(today)
{
    setObjectName(QStringLiteral("FCale"));
    setWindowTitle(QStringLiteral("Seleziona una data"));
    setModal(true);
    // Seven cells plus margins on each side give a width of 10 * 2 + 7 * 34 = 258; the header, six
    // grid rows and the hint row give 64 + 6 * 26 + 26 = 246.
    setFixedSize(gridLeft * 2 + 7 * cellWidth, gridTop + 6 * (cellHeight + 2) + 26);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("pctCAL"));
    m_panel->setGeometry(rect());
    // The panel takes the keyboard focus, so Space, Enter and Escape reach keyPressEvent while the
    // arrow buttons and scroll bar take none.
    m_panel->setFocusPolicy(Qt::StrongFocus);

    const auto arrow = [this](const QString& name, Qt::ArrowType type, const QString& tip,
                              const QRect& geometry) {
        auto* button = new QToolButton(m_panel);
        button->setObjectName(name);
        button->setArrowType(type);
        button->setToolTip(tip);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        button->setGeometry(geometry);
        return button;
    };
    m_previous = arrow(QStringLiteral("Command2"), Qt::LeftArrow, QStringLiteral("Decrementa Mesi "),
                       QRect(gridLeft, 8, 24, 26));
    m_monthsButton = arrow(QStringLiteral("cmdMESI"), Qt::DownArrow, QStringLiteral("Lista Mesi "),
                           QRect(gridLeft + 26, 8, 20, 26));

    QFont bold = font();
    bold.setBold(true);
    m_month = new QLabel(m_panel);
    m_month->setObjectName(QStringLiteral("lblMESE"));
    m_month->setFont(bold);
    m_month->setGeometry(gridLeft + 50, 8, 90, 26);
    // The month and year labels are filtered so a press on them acts like a button, handled in
    // eventFilter.
    m_month->installEventFilter(this);

    m_year = new QLabel(m_panel);
    m_year->setObjectName(QStringLiteral("lblANNO"));
    m_year->setFont(bold);
    m_year->setToolTip(QStringLiteral("Riporta all'Anno Corrente"));
    m_year->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_year->setGeometry(gridLeft + 142, 8, 44, 26);
    m_year->installEventFilter(this);

    m_yearBar = new QScrollBar(Qt::Vertical, m_panel);
    m_yearBar->setObjectName(QStringLiteral("VScroll1"));
    // The scroll bar's value is the displayed year, so its range is what limits previousMonth and
    // nextMonth.
    m_yearBar->setRange(firstYear, lastYear);
    m_yearBar->setInvertedAppearance(true); // 2500 at the top: the upper arrow adds a year
    m_yearBar->setFocusPolicy(Qt::NoFocus);
    m_yearBar->setGeometry(gridLeft + 190, 6, 16, 30);

    m_next = arrow(QStringLiteral("Command3"), Qt::RightArrow, QStringLiteral("Incrementa Mesi "),
                   QRect(gridLeft + 7 * cellWidth - 24, 8, 24, 26));

    static const char* const weekdays[7] = {"L", "M", "M", "G", "V", "S", "D"};
    for (int i = 0; i < 7; ++i) {
        auto* header = new QLabel(QString::fromLatin1(weekdays[i]), m_panel);
        header->setObjectName(QStringLiteral("GL(%1)").arg(i));
        header->setFont(bold);
        header->setAlignment(Qt::AlignCenter);
        header->setGeometry(gridLeft + i * cellWidth, 42, cellWidth, 18);
    }

    buildGrid(m_panel);

    auto* hint = new QLabel(QStringLiteral("Scegli con doppio click"), m_panel);
    hint->setObjectName(QStringLiteral("lblHINT"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setGeometry(0, height() - 24, width(), 20);

    m_lastClicked = new QLabel(m_panel);
    m_lastClicked->setObjectName(QStringLiteral("MyDate"));
    m_lastClicked->hide();

    m_months = new QListWidget(m_panel);
    m_months->setObjectName(QStringLiteral("lstMESI"));
    for (int month = 1; month <= 12; ++month)
        m_months->addItem(monthName(month));
    m_months->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_months->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int rowHeight = m_months->sizeHintForRow(0);
    // The list is made exactly tall enough for twelve rows, since both scroll bars are switched
    // off.
    m_months->setGeometry(gridLeft + 50, 34, 100, 12 * rowHeight + 2 * m_months->frameWidth());
    m_months->hide();
    m_months->installEventFilter(this);

    connect(m_previous, &QToolButton::clicked, this, &FCale::previousMonth);
    connect(m_next, &QToolButton::clicked, this, &FCale::nextMonth);
    connect(m_monthsButton, &QToolButton::clicked, this, &FCale::toggleMonthList);
    connect(m_months, &QListWidget::currentRowChanged, this, &FCale::onMonthChosen);
    // A click or activation on a month hides the list; the row change itself already set the month
    // through onMonthChosen.
    connect(m_months, &QListWidget::itemClicked, m_months, &QWidget::hide);
    connect(m_months, &QListWidget::itemActivated, m_months, &QWidget::hide);
    connect(m_yearBar, &QScrollBar::valueChanged, this, &FCale::onYearChanged);

    // Setting the year and month below fires onYearChanged and onMonthChosen; while the month row
    // is still unset displayedMonth would be 0, so drawing is held back until both values are in
    // place.
    m_initialising = true;
    const QDate opening = shown.isValid() ? shown : m_today;
    // The day of the opening date chooses which cell the frame goes to each time the grid is
    // drawn.
    m_rememberedDay = opening.day();
    setMonthAndYear(opening.month(), opening.year());
    m_initialising = false;
    drawGrid();

    // The picker is centred on the parent's screen, or on the primary screen when it has no
    // parent.
    if (const QScreen* screen = parent ? parent->screen() : QApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - rect().center());
    }
    m_panel->setFocus();
}

void FCale::buildGrid(QWidget* panel)
{
    QFont dayFont = font();
    dayFont.setBold(true);
    dayFont.setPointSize(10);
    m_frame = new QFrame(panel);
    m_frame->setObjectName(QStringLiteral("Shape1"));
    m_frame->setFrameShape(QFrame::Box);
    m_frame->setLineWidth(2);
    // The frame lies over the day labels once raised, so it must let mouse presses through to the
    // cell beneath.
    m_frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (int i = 0; i < cellCount; ++i) {
        auto* cell = new QLabel(panel);
        cell->setObjectName(QStringLiteral("G(%1)").arg(i));
        cell->setFont(dayFont);
        cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The right margin keeps the right-aligned number clear of the frame drawn around the
        // cell.
        cell->setContentsMargins(0, 0, 9, 0);
        cell->setGeometry(cellRect(i));
        cell->installEventFilter(this);
        m_cells << cell;
    }
    m_frame->raise();
}

int FCale::displayedYear() const
{
    return m_yearBar->value();
}

int FCale::displayedMonth() const
{
    return m_months->currentRow() + 1;
}

void FCale::setMonthAndYear(int month, int year)
{
    // One redraw for both changes.
    const bool wasInitialising = m_initialising;
    m_initialising = true;
    m_yearBar->setValue(year);
    m_year->setText(QString::number(year));
    m_months->setCurrentRow(month - 1);
    m_month->setText(monthName(month));
    m_initialising = wasInitialising;
    if (!m_initialising)
        drawGrid();
}

void FCale::drawGrid()
{
    // The grid is drawn with Monday first: a month whose first day is a Wednesday has dayOfWeek 3,
    // so offset is 2 and day 1 goes to cell 2. At most 6 + 31 = 37 cells are needed, which is
    // cellCount.
    const QDate first(displayedYear(), displayedMonth(), 1);
    const int days = first.daysInMonth();
    const int offset = first.dayOfWeek() - 1; // Monday first
    for (int i = 0; i < cellCount; ++i) {
        QLabel* cell = m_cells[i];
        const bool filled = i >= offset && i < offset + days;
        // Cells before the first and after the last day get empty text, which dateOfCell reads as
        // no date.
        cell->setText(filled ? QString::number(i - offset + 1) : QString());
        if (filled)
            cell->setCursor(Qt::PointingHandCursor);
        else
            cell->unsetCursor();
    }
    moveFrameTo(offset + m_rememberedDay - 1);
}

void FCale::moveFrameTo(int cell)
{
    // qBound keeps the frame inside the grid, 0 to 36, even when offset plus the day would pass
    // the last cell.
    const QRect r = cellRect(qBound(0, cell, cellCount - 1));
    // A little wider than the day number, standing clear of the neighbouring cells.
    m_frame->setGeometry(r.x() + 3, r.y() - 1, r.width() - 4, r.height() + 2);
    // The property keeps the cell asked for, not the bounded one.
    m_frame->setProperty("cell", cell);
}

void FCale::previousMonth()
{
    const int month = displayedMonth();
    const int year = displayedYear();
    // January steps back to December of the year before, and the first allowed year stops there.
    if (month == 1) {
        if (year > firstYear)
            setMonthAndYear(12, year - 1);
    } else {
        setMonthAndYear(month - 1, year);
    }
}

void FCale::nextMonth()
{
    const int month = displayedMonth();
    const int year = displayedYear();
    // December steps on to January of the next year, and the last allowed year stops there.
    if (month == 12) {
        if (year < lastYear)
            setMonthAndYear(1, year + 1);
    } else {
        setMonthAndYear(month + 1, year);
    }
}

void FCale::toggleMonthList()
{
    m_months->setVisible(!m_months->isVisible());
    if (m_months->isVisible()) {
        m_months->raise();
        m_months->setFocus();
    } else {
        m_panel->setFocus();
    }
}

void FCale::onMonthChosen()
{
    m_month->setText(monthName(displayedMonth()));
    if (!m_initialising)
        drawGrid();
}

void FCale::onYearChanged()
{
    m_year->setText(QString::number(displayedYear()));
    if (!m_initialising)
        drawGrid();
}

QDate FCale::dateOfCell(int cell) const
{
    bool ok = false;
    // QList::value returns null for an index outside the list, and the empty text of a blank cell
    // fails toInt, so both give an invalid date.
    const int day = m_cells.value(cell) ? m_cells[cell]->text().toInt(&ok) : 0;
    return ok ? QDate(displayedYear(), displayedMonth(), day) : QDate();
}

void FCale::clickCell(int cell)
{
    const QDate date = dateOfCell(cell);
    if (!date.isValid())
        return;
    moveFrameTo(cell);
    // The hidden label holds the last clicked date; Space or Enter picks this text, so before any
    // click they pick an empty string.
    m_lastClicked->setText(date.toString(QStringLiteral("dd/MM/yyyy")));
}

bool FCale::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    // Enter or Escape in the month list closes the list, not the picker.
    if (watched == m_months && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            m_months->hide();
            m_panel->setFocus();
            return true;
        }
    }
    // A double click arrives after a press on the same widget, so the press has already framed the
    // cell and the double-click event only needs to accept.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (watched == m_month) {
            if (type == QEvent::MouseButtonPress)
                toggleMonthList();
            return true;
        }
        if (watched == m_year) {
            // A press on the year label jumps to the year of today while keeping the displayed
            // month.
            if (type == QEvent::MouseButtonPress)
                setMonthAndYear(displayedMonth(), m_today.year());
            return true;
        }
        // Widgets that are not labels cast to null, which indexOf does not find in the cell list.
        const int cell = m_cells.indexOf(qobject_cast<QLabel*>(watched));
        if (cell >= 0) {
            clickCell(cell);
            if (type == QEvent::MouseButtonDblClick && dateOfCell(cell).isValid()) {
                m_picked = m_lastClicked->text();
                accept();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FCale::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        m_picked.clear();
        reject();
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_picked = m_lastClicked->text();
        accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// The dialog lives on the stack for the duration of exec, which blocks until it is accepted or
// rejected.
QString FCale::pick(const QDate& today, QWidget* parent, const QDate& shown)
{
    FCale picker(today, parent, shown);
    picker.exec();
    return picker.pickedDate();
}

} // namespace vespo
