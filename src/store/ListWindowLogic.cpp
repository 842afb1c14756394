/*
 * Applies the list window's behaviour to the application context reached through the data module.
 * Title clicks reorder the dataset FDTbl1, and the font buttons step the stored grid font size.
 * Display requests run the DispMsgDat action. Docking events keep the floating counter
 * StartDocNum, the remembered floating size and the floating mode flag in ctx in step. The class
 * holds no state beyond the data module reference.
 */
#include "ListWindowLogic.h"

#include "DmLdb.h"

#include "platform/Delay.h"
#include "shell/AppContext.h"
#include "shell/ModeWord.h"

namespace lark::store {

QString listCountText(int total, bool filtered, bool open)
{
    // A negative total marks a failed count, so nothing is shown rather than a wrong number.
    if (!open || total < 0)
        return {};
    return (filtered ? QStringLiteral("検索結果 %1 件") : QStringLiteral("全 %1 件")).arg(total);
}

ListWindowLogic::ListWindowLogic(TDm_Ldb& dm) : m_dm(dm) {}

Status ListWindowLogic::titleClick(int column)
{
    const std::optional<ListField> field = m_dm.FDTbl1().fieldOfColumn(column);
    // A column whose field name is unknown is ignored with success, and the dataset is not
    // reopened.
    if (!field)
        return {};
    const SortOrder order = titleClickSort(m_dm.ctx().srtcnum, *field);
    return m_dm.FDTbl1().setSort(order);
}

int ListWindowLogic::S1Click()
{
    int& size = m_dm.ctx().settings.dLstFrmFntSize;
    size = fontSizeSmaller(size);
    return size;
}

int ListWindowLogic::S2Click()
{
    int& size = m_dm.ctx().settings.dLstFrmFntSize;
    size = fontSizeLarger(size);
    return size;
}

void ListWindowLogic::display()
{
    shell::AppContext& ctx = m_dm.ctx();
    if (!m_dm.FDTbl1().isOpen())
        return;
    if (ctx.actions().enabled(QStringLiteral("DBUpdate")))
        ctx.actions().disable(QStringLiteral("DBUpdate"));
    ctx.actions().execute(QStringLiteral("DispMsgDat"));
}

void ListWindowLogic::autoDisplay()
{
    shell::AppContext& ctx = m_dm.ctx();
    if (ctx.params().value(QStringLiteral("AutoView")) != QLatin1String("1"))
        return;
    const QString waitText = ctx.params().value(QStringLiteral("WaitTime"));
    bool ok = false;
    // Blanks around the number are allowed, so " 3 " gives 3; an empty or non-numeric WaitTime
    // fails toInt and is reported.
    const int seconds = waitText.trimmed().toInt(&ok);
    if (!ok) {
        ctx.dialogs().error(QStringLiteral("'%1' は有効な整数値ではありません").arg(waitText));
        return;
    }
    // Zero or a negative wait displays at once; 3 waits 3000 ms.
    if (seconds > 0)
        platform::Delay(seconds * 1000);
    display();
}

void ListWindowLogic::doubleClick()
{
    display();
}

void ListWindowLogic::pageUndocked()
{
    shell::AppContext& ctx = m_dm.ctx();
    if (m_dm.FDTbl1().isOpen())
        shell::setMode(ctx.pmode, shell::kModeListFloating);
    else
        shell::clearMode(ctx.pmode, shell::kModeListFloating);
}

EndDockResult ListWindowLogic::endDock(DockHost host, QSize current)
{
    shell::AppContext& ctx = m_dm.ctx();
    EndDockResult r;
    // Docking into a host resets the counter to 0, and each other end of a docking operation
    // raises it by one, so StartDocNum 0 means docked. Floating twice gives 2, and the current
    // size is stored.
    if (host == DockHost::TabSheet || host == DockHost::ControlBar) {
        r.autoSize = true;
        ctx.StartDocNum = 0;
        r.close = host == DockHost::ControlBar;
    } else {
        ctx.StartDocNum += 1;
    }
    // Right after docking (counter 0) the remembered floating size is handed back; while floating,
    // the current size is remembered instead.
    if (ctx.StartDocNum < 1) {
        r.resizeTo = QSize(ctx.settings.lstWidth, ctx.settings.lstHeight);
    } else {
        ctx.settings.lstWidth = current.width();
        ctx.settings.lstHeight = current.height();
    }
    if (ctx.StartDocNum != 0)
        r.autoSize = false;
    return r;
}

void ListWindowLogic::floatingResized(QSize size)
{
    shell::AppContext& ctx = m_dm.ctx();
    // While docked, sizes set by the host are not remembered, and an empty size is ignored.
    if (ctx.StartDocNum == 0 || size.isEmpty())
        return;
    ctx.settings.lstWidth = size.width();
    ctx.settings.lstHeight = size.height();
}

bool ListWindowLogic::closeQuery()
{
    shell::AppContext& ctx = m_dm.ctx();
    if (!shell::hasMode(ctx.pmode, shell::kModeListFloating))
        return true;
    // Clearing the flag lets the next close request pass.
    shell::clearMode(ctx.pmode, shell::kModeListFloating);
    return false;
}

bool ListWindowLogic::floating() const
{
    return m_dm.ctx().StartDocNum != 0;
}

} // namespace lark::store
