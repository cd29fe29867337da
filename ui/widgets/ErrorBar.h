#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class QPushButton;

namespace vespo {

class Dialogs;

// The error bar `Ferr` at the foot of the response workspace: a picture, the
// message `Lerr` and the button `Ferr_esci` ("Chiudi Errore"). A reported field
// turns red with white text; closing the bar restores only the field reported
// last, so an earlier one stays red.
class ErrorBar : public QFrame
{
    Q_OBJECT
  public:
    ErrorBar(Dialogs& dialogs, QWidget* parent = nullptr);

    // Marks the field, gives it the focus when it can take it, shows the message and beeps.
    void report(QWidget* field, const QString& message);
    QWidget* field() const { return m_field; }
    QString message() const;

  public slots:
    // "Chiudi Errore": hides the bar and restores the remembered field.
    void closeError();
    // Hides the bar and leaves the colours as they are (a click on the request tree).
    void dismiss();

  private:
    static void setColours(QWidget* field, const QColor& base, const QColor& text);

    Dialogs& m_dialogs;
    QLabel* m_message;
    QPushButton* m_close;
    QPointer<QWidget> m_field;
};

} // namespace vespo
