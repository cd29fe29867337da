/*
 * Builds the request workspace as three panels stacked in one vertical layout: the welcome panel
 * FINI, then FRIC and FRIS, of which only the welcome panel starts visible. The welcome panel's
 * texts come from RunSettings: the release and mode lines and, depending on the config, a
 * distributor caption and mark. Panels are found by object name elsewhere, so these names must
 * stay stable.
 */
#include "FMain.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vespo {

namespace {

// Makes a centred label owned by parent, with the given object name, point size and weight.
QLabel* label(QWidget* parent, const char* name, const QString& text, int pointSize, bool bold)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    QFont font = l->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    l->setFont(font);
    return l;
}

} // namespace

FMain::FMain(const RunSettings& settings, QWidget* parent) : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("FMain"));
    auto* layout = new QVBoxLayout(this);
    // Zero margins let the panels fill the frame's central area edge to edge.
    layout->setContentsMargins(0, 0, 0, 0);

    m_welcome = buildWelcomePanel();
    m_requests = new QWidget(this);
    m_requests->setObjectName(QStringLiteral("FRIC"));
    m_response = new QWidget(this);
    m_response->setObjectName(QStringLiteral("FRIS"));
    layout->addWidget(m_welcome);
    layout->addWidget(m_requests);
    layout->addWidget(m_response);
    m_requests->hide();
    m_response->hide();
}

bool FMain::welcomeShowing() const
{
    // isHidden reflects only an explicit hide, so this answers correctly even before the frame is
    // shown, unlike isVisible.
    return !m_welcome->isHidden();
}

QWidget* FMain::buildWelcomePanel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("FINI"));
    panel->setFrameShape(QFrame::StyledPanel);
    // The ID selector gives only the frame itself this background; the labels inside have other
    // object names and are not matched.
    panel->setStyleSheet(QStringLiteral("#FINI { background: #f4f7fb; }"));

    auto* layout = new QVBoxLayout(panel);
    // Stretches of 2 here and 3 at the end split spare height 2:3, so the contents sit a little
    // above the vertical centre.
    layout->addStretch(2);
    layout->addWidget(label(panel, "Titolo", QStringLiteral("VESPO V2"), 32, true));
    layout->addWidget(label(panel, "Sottotitolo", QStringLiteral("Gestione delle Indagini Finanziarie"), 16, false));
    layout->addSpacing(24);
    layout->addWidget(label(panel, "DesRel", m_settings.releaseText, 11, false));
    layout->addWidget(label(panel, "Versione", m_settings.modeText, 11, true));
    layout->addSpacing(24);

    auto* enter = new QPushButton(QStringLiteral("Entra"), panel);
    enter->setObjectName(QStringLiteral("Cmd_VAI"));
    enter->setMinimumWidth(160);
    enter->setDefault(true);
    // The request lists come with the register; until then there is nowhere to enter.
    enter->setEnabled(false);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(enter);
    row->addStretch();
    layout->addLayout(row);

    auto* distributor = label(panel, "APML", QStringLiteral("Distribuito da:"), 10, false);
    auto* distributorMark = label(panel, "APMP", QStringLiteral("VESPO"), 14, true);
    // Both distributor labels are always created and only their visibility follows the config, so
    // lookups by name still find them.
    const bool showMark = m_settings.config.rfq12 == QLatin1String("A");
    distributor->setVisible(showMark);
    distributorMark->setVisible(showMark);
    layout->addSpacing(16);
    layout->addWidget(distributor);
    layout->addWidget(distributorMark);
    layout->addStretch(3);
    return panel;
}

} // namespace vespo
