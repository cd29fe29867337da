/*
 * Drives a RequestSink through a request document in document order. run walks the children of the
 * document element, and walk recurses depth-first, handing each child to the sink before
 * descending into it. A section name switches the current record through enter, which first saves
 * the pending one with saveCurrent. m_section is the only state these calls share; it is reset
 * when run starts and after each save, so a record is saved at most once. requestCount reuses the
 * same walk with a sink that only counts.
 */
#include "RequestWalk.h"

namespace vespo {

namespace {

const QString generalSection = QStringLiteral("DATI_GENERALI_RICHIESTA");
const QString subjectSection = QStringLiteral("SOGGETTO_INPUT");
const QString transactionSection = QStringLiteral("OPERAZIONE_INPUT");
const QString responseSection = QStringLiteral("RISPOSTA");

// Counts the general-data records a walk starts.
class RequestCounter : public RequestSink
{
  public:
    int requests = 0;
    void startRecord(RecordKind kind) override
    {
        if (kind == RecordKind::General)
            ++requests;
    }
    void saveRecord(RecordKind) override {}
    bool field(const QString&, const RequestDocument&, int, const QString&) override { return true; }
};

} // namespace

int RequestWalk::requestCount(const RequestDocument& doc)
{
    RequestCounter counter;
    // The counter's field always returns true, so this walk never aborts; general sections after a
    // RISPOSTA in the same parent are not counted.
    RequestWalk(doc, counter).run();
    return counter.requests;
}

RequestWalk::Result RequestWalk::run()
{
    m_section = Section::None;
    const int root = m_doc.root();
    // A document without a root starts and saves no record and still counts as complete.
    if (root < 0)
        return Result::Complete;
    for (int child = m_doc.element(root).firstChild; child >= 0; child = m_doc.element(child).nextSibling) {
        const Step step = walk(child);
        if (step == Step::Abort)
            return Result::Aborted;
        // A RISPOSTA directly under the document element ends the whole walk; walk has already
        // saved its pending record, so the save below finds nothing left to save.
        if (step == Step::StopSiblings)
            break;
    }
    // Reached only without an abort, so an aborted file never has its last record saved.
    saveCurrent();
    return Result::Complete;
}

void RequestWalk::saveCurrent()
{
    switch (m_section) {
    case Section::General:
        m_sink.saveRecord(RecordKind::General);
        break;
    case Section::Subject:
        m_sink.saveRecord(RecordKind::Subject);
        break;
    case Section::Transaction:
        m_sink.saveRecord(RecordKind::Transaction);
        break;
    case Section::None:
        break;
    }
    // Resetting here makes a second call a no-op, as when a RISPOSTA save is followed by the final
    // save in run.
    m_section = Section::None;
}

void RequestWalk::enter(Section section)
{
    saveCurrent();
    m_section = section;
    m_sink.startRecord(section == Section::General   ? RecordKind::General
                       : section == Section::Subject ? RecordKind::Subject
                                                     : RecordKind::Transaction);
}

RequestWalk::Step RequestWalk::walk(int index)
{
    const RequestDocument::Element& e = m_doc.element(index);
    const QString& name = m_doc.name(index);
    // The parent's loop has already handed RISPOSTA to field; returning here keeps its children
    // from being handed over or read as a section.
    if (name == responseSection) {
        saveCurrent();
        return Step::StopSiblings;
    }
    // A leaf was already handed to the sink by its parent, and a section name without children
    // starts no record.
    if (!e.hasChildNodes)
        return Step::Go;
    if (name == generalSection)
        enter(Section::General);
    else if (name == subjectSection)
        enter(Section::Subject);
    else if (name == transactionSection)
        enter(Section::Transaction);

    static const QString none;
    // For each child handed over below, this is the name of its grandparent.
    const QString& context = e.parent >= 0 ? m_doc.name(e.parent) : none;
    for (int child = e.firstChild; child >= 0; child = m_doc.element(child).nextSibling) {
        if (!m_sink.field(m_doc.name(child), m_doc, child, context))
            return Step::Abort;
        const Step step = walk(child);
        if (step == Step::Abort)
            return Step::Abort;
        // A StopSiblings from a child ends only this loop; this element still returns Go, so its
        // parent goes on with the next sibling.
        if (step == Step::StopSiblings)
            break;
    }
    return Step::Go;
}

} // namespace vespo
