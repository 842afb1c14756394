/*
 * Holds the search dialog's state and rules apart from its widgets: the width of the dialog and
 * its body panel, keyword histories, date range, and the OK, Cancel and Close handlers. create
 * loads the histories and sets the first width, prepare fills the dates and texts from the
 * parameter table and keeps copies for Cancel, and closing and writeParameters store everything
 * back. DBSelectExecute runs these steps in that order around the modal run. Widths scale from 96
 * dpi by cdpi / 96.
 */
#include "SearchForm.h"

#include "DmLdb.h"

#include "shell/AppContext.h"

#include <QDir>

namespace lark::store {

// At 144 dpi the factor is 1.5: body text gives width 1062 and widthOrg 531; no text gives 531 for
// both.
SearchWidths initialSearchWidths(bool bodyHasText, int cdpi)
{
    SearchWidths w;
    if (bodyHasText) {
        w.width = int(cdpi / 96.0 * 708);
        w.widthOrg = w.width / 2;
    } else {
        w.width = int(cdpi / 96.0 * 354);
        w.widthOrg = w.width;
    }
    return w;
}

int searchMinimumWidth(int cdpi)
{
    return int(cdpi / 96.0 * 354);
}

// At 96 dpi with width 708 and widthOrg 354, the body shows (708 >= 480), the memo gets 300 (708 -
// 408), and wide holds, so the button offers to narrow.
BodyPanelLayout bodyPanelLayout(int width, int widthOrg, int cdpi)
{
    const double cfunc = cdpi / 96.0;
    BodyPanelLayout l;
    l.bodyVisible = width >= int(cfunc * 480);
    if (l.bodyVisible)
        l.memoWidth = width - int(cfunc * 408);
    // The + 1 keeps a width just one pixel over widthOrg from counting as wide; widthOrg 50 or
    // less never does.
    const bool wide = widthOrg > 50 && widthOrg + 1 < width;
    l.buttonCaption = wide ? kNarrowCaption : kWidenCaption;
    l.buttonHint = wide ? kNarrowHint : kWidenHint;
    return l;
}

// At 96 dpi with widthOrg 354, "→" asks for 708; otherwise 177 is raised to the minimum, 354.
int bodyPanelToggleWidth(const QString& buttonCaption, int widthOrg, int cdpi)
{
    if (buttonCaption == kWidenCaption)
        return 2 * widthOrg;
    return std::max(widthOrg / 2, searchMinimumWidth(cdpi));
}

SearchForm::SearchForm(shell::AppContext& ctx) : m_ctx(ctx) {}

QString SearchForm::historyPath(const QString& name) const
{
    return QDir(m_ctx.MyAppDataPath).filePath(name);
}

// widthOrg is set before resized because bodyPanelLayout reads it.
void SearchForm::create()
{
    subject.load(historyPath(kSubjectHistoryFile));
    sender.load(historyPath(kSenderHistoryFile));
    body.load(historyPath(kBodyHistoryFile));
    const SearchWidths w = initialSearchWidths(bodyHasText(body.lines), m_ctx.CDpi);
    widthOrg = w.widthOrg;
    resized(w.width);
    radioIndex = m_ctx.settings.dSelctRGroup1;
}

void SearchForm::prepare()
{
    // A parameter that is not set, or does not parse as a date, gives the fallback.
    auto dateParam = [this](const QString& key, const QDate& fallback) {
        const QString v = m_ctx.params().value(key);
        if (shell::ParameterTable::isNotSet(v))
            return fallback;
        return parseParameterDate(v).value_or(fallback);
    };
    fromDate = dateParam(QStringLiteral("FromDate"), today.addMonths(-1));
    toDate = dateParam(QStringLiteral("ToDate"), today);
    const QString s = m_ctx.params().value(QStringLiteral("Subject"));
    // The dummy marker stands for an empty box.
    subject.text = s == shell::kDummyData ? QString() : s;
    const QString n = m_ctx.params().value(QStringLiteral("SenderName"));
    sender.text = n == shell::kDummyData ? QString() : n;
    // BitBtn2Click restores these copies on Cancel.
    old_FromDate = fromDate;
    old_ToDate = toDate;
    old_SubStr = subject.text;
    old_SndNameStr = sender.text;
}

void SearchForm::resized(int newWidth)
{
    width = newWidth;
    layout = bodyPanelLayout(width, widthOrg, m_ctx.CDpi);
}

void SearchForm::BitBtn4Click()
{
    const QString before = layout.buttonCaption;
    resized(bodyPanelToggleWidth(before, widthOrg, m_ctx.CDpi));
    // The button says what the next click does, whatever width the size rule allowed.
    const bool nowWide = before == kWidenCaption;
    layout.buttonCaption = nowWide ? kNarrowCaption : kWidenCaption;
    layout.buttonHint = nowWide ? kNarrowHint : kWidenHint;
}

SearchCriteria SearchForm::criteria() const
{
    SearchCriteria c;
    c.from = fromDate;
    c.to = toDate;
    c.subject = subject.text;
    c.sender = sender.text;
    c.bodyLines = bodySearchLines(body.lines);
    // Radio item 0 joins body lines with or; any other index joins them with and.
    c.andJoin = radioIndex != 0;
    return c;
}

bool SearchForm::BitBtn1Click(TDm_Ldb& dm)
{
    // A reversed range keeps the dialog open (false) with last month to today set again.
    if (fromDate > toDate) {
        m_ctx.dialogs().message(kReversedRange);
        toDate = today;
        fromDate = today.addMonths(-1);
        return false;
    }
    MessageListModel& list = dm.FDTbl1();
    const SearchCriteria c = criteria();
    if (!list.isOpen()) {
        // Open and filter errors return true after showing their message, so only a reversed range
        // keeps the dialog open.
        if (Status s = list.open(); !s) {
            m_ctx.dialogs().error(s.errorText());
            return true;
        }
    }
    if (Status s = list.setFilter(c); !s) {
        m_ctx.dialogs().error(s.errorText());
        (void)list.clearFilter();
        if (!list.isOpen())
            (void)list.open();
        return true;
    }
    m_ctx.setStatus(2, filterExpressionText(c));
    if (list.isOpen()) {
        m_ctx.actions().enable(QStringLiteral("DispMsgDat"));
        m_ctx.actions().enable(QStringLiteral("ExprtMsgFile"));
        m_ctx.actions().check(QStringLiteral("DBConnect"), true);
    }
    return true;
}

void SearchForm::BitBtn2Click()
{
    fromDate = old_FromDate;
    toDate = old_ToDate;
    subject.text = old_SubStr;
    sender.text = old_SndNameStr;
}

void SearchForm::closing()
{
    subject.save(historyPath(kSubjectHistoryFile));
    sender.save(historyPath(kSenderHistoryFile));
    body.save(historyPath(kBodyHistoryFile));
    m_ctx.settings.dSelctRGroup1 = radioIndex;
}

void SearchForm::writeParameters()
{
    // Dates go back in the yyyy/MM/dd form.
    m_ctx.params().setValue(QStringLiteral("FromDate"), fromDate.toString(QStringLiteral("yyyy/MM/dd")));
    m_ctx.params().setValue(QStringLiteral("ToDate"), toDate.toString(QStringLiteral("yyyy/MM/dd")));
    m_ctx.params().setValue(QStringLiteral("Subject"), subject.text);
    m_ctx.params().setValue(QStringLiteral("SenderName"), sender.text);
}

void DBSelectExecute(TDm_Ldb& dm, const std::function<void(SearchForm&)>& runModal)
{
    shell::AppContext& ctx = dm.ctx();
    shell::ActionList& a = ctx.actions();
    if (a.checked(QStringLiteral("DBBackup"))) {
        a.check(QStringLiteral("DBBackup"), false);
        if (ctx.leaveBackupMode)
            ctx.leaveBackupMode();
    }
    // Backup mode is left before the list is opened.
    if (!dm.FDTbl1().isOpen()) {
        dm.DBConnectExecute();
        a.check(QStringLiteral("DBConnect"), dm.FDTbl1().isOpen());
        // The list could not be opened (its error has been shown): no dialog over it.
        if (!dm.FDTbl1().isOpen())
            return;
    }
    SearchForm form(ctx);
    form.create();
    // DBSelect stays checked only while the form is prepared and run.
    a.check(QStringLiteral("DBSelect"), true);
    form.prepare();
    // With no runModal the form closes unchanged, yet the histories and parameters are still
    // written.
    if (runModal)
        runModal(form);
    form.closing();
    form.writeParameters();
    a.check(QStringLiteral("DBSelect"), false);
}

} // namespace lark::store
