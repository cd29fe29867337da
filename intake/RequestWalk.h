#pragma once

#include <QString>

#include "RequestDocument.h"

namespace vespo {

// The kinds of record a request file holds.
enum class RecordKind
{
    General,
    Subject,
    Transaction
};

// What the walk hands over while it visits a request document.
class RequestSink
{
  public:
    virtual ~RequestSink() = default;
    virtual void startRecord(RecordKind kind) = 0;
    virtual void saveRecord(RecordKind kind) = 0;
    // An element with its full text and the name of its grandparent (the
    // context); false stops the walk of the file.
    virtual bool field(const QString& name, const RequestDocument& doc, int element,
                       const QString& context) = 0;
};

// ScorriNodo: visits every element in document order. Entering
// DATI_GENERALI_RICHIESTA, SOGGETTO_INPUT or OPERAZIONE_INPUT saves the pending
// record and starts one of that kind; RISPOSTA saves the pending record and ends
// the walk of the element that contains it (a response appended to a request is
// never read as part of it). The children of the document element are walked
// but not handed over themselves.
class RequestWalk
{
  public:
    enum class Result
    {
        Complete,
        Aborted
    };

    RequestWalk(const RequestDocument& doc, RequestSink& sink) : m_doc(doc), m_sink(sink) {}

    // Ends by saving the pending record, unless aborted.
    Result run();

    // The number of requests (general-data sections) the walk of the document meets.
    static int requestCount(const RequestDocument& doc);

  private:
    enum class Step
    {
        Go,
        StopSiblings,
        Abort
    };
    enum class Section
    {
        None,
        General,
        Subject,
        Transaction
    };

    Step walk(int element);
    void enter(Section section);
    void saveCurrent();

    const RequestDocument& m_doc;
    RequestSink& m_sink;
    Section m_section = Section::None;
};

} // namespace vespo
