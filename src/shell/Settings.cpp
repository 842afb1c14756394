/*
 * Maps every key of the settings file onto the Settings fields. readFrom fills each field with its
 * default where the key is missing and corrects a few out-of-range values. It also swaps in the
 * default list layout when any grid field name is empty. writeTo writes the close-pass keys back,
 * section by section, in a fixed order. The caller writes the parameter rows between the
 * "MLStore_Path" and "FontName" keys. Key names are built from a base plus an index through a
 * small helper, and the same helper is used for reading and writing.
 */
#include "Settings.h"

#include "platform/IniStore.h"

namespace lark::shell {

// Index i gives the field name and title for grid column i. applyDefaultColumnsIfNeeded copies all
// ten entries at once.
const std::array<DefaultColumn, 10> kDefaultListColumns = {{
    {"MESSAGE_ID", "メッセージID"},
    {"MESSAGE_DATE", "受信日時"},
    {"ACCOUNT_KEY", "アカウント(POP)"},
    {"SENDER_NAME", "送信名"},
    {"SENDER_ADDRESS", "送信アドレス"},
    {"RECIEVE_NAME", "受信名"},
    {"RECIEVE_ADDRESS", "受信アドレス"},
    {"MESSAGE_SUBJECT", "題目"},
    {"MESSAGE_FILENAME", "メッセージファイル名"},
    {"MAILBODY", "ボディ"},
}};

namespace {
// Section names of the settings file, shared by readFrom and writeTo so that both use the same
// spelling.
const QString W = QStringLiteral("Window");
const QString LW = QStringLiteral("LWindow");
const QString C = QStringLiteral("Condition");
const QString DB = QStringLiteral("MailDB");
const QString G = QStringLiteral("DBGrid");
const QString SL = QStringLiteral("sListView");
const QString CN = QStringLiteral("Connection");

// Builds an indexed key, so k("Visible_", 3) gives "Visible_3". Indexes are not zero-padded.
QString k(const char* base, int i)
{
    return QString::fromLatin1(base) + QString::number(i);
}
} // namespace

Settings::Settings()
{
    // Gives the list-view widths a value of 80 before any file is read, matching the per-key
    // default in readFrom.
    columnWidths.fill(80);
}

void Settings::readFrom(const platform::IniStore& ini)
{
    left = ini.readInteger(W, "Left", 50);
    top = ini.readInteger(W, "Top", 50);
    width = ini.readInteger(W, "Width", 640);
    height = ini.readInteger(W, "Height", 480);
    panel1Height = ini.readInteger(W, "Panel1Height", 300);
    // Values under 10 are raised to 10, not reset to the default of 300.
    if (panel1Height < 10)
        panel1Height = 10;
    lstWidth = ini.readInteger(LW, "Width", 640);
    lstHeight = ini.readInteger(LW, "Height", 240);
    mlFilterIndex = ini.readInteger(C, "MLFilter_Index", 0);
    mlReadPath = ini.readString(C, "MLRead_Path");
    mlStorePath = ini.readString(C, "MLStore_Path");
    tab1Visible = ini.readBool(C, "TAB1_Visible", false);
    tab3Visible = ini.readBool(C, "TAB3_Visible", false);
    server = ini.readString(DB, "Server", QStringLiteral("localhost"));
    dbPath = ini.readString(DB, "DBPath");
    // Reads all ten grid columns. A missing FieldName_ key reads as empty, which later triggers
    // the default layout.
    for (int i = 0; i < 10; ++i) {
        columns[i].visible = ini.readBool(G, k("Visible_", i), true);
        columns[i].width = ini.readInteger(G, k("Columns_", i), 200);
        columns[i].fieldName = ini.readString(G, k("FieldName_", i));
        columns[i].titleCaption = ini.readString(G, k("TitelCaption_", i));
    }
    // Must run after the loop, because it inspects the field names just read.
    columnsReset = applyDefaultColumnsIfNeeded();
    theme = ini.readInteger(C, "Theme", 0);
    fontName = ini.readString(C, "FontName", QStringLiteral("Meiryo UI"));
    fontSize = ini.readInteger(C, "FontSize", 9);
    fontColor = ini.readInteger(C, "FontColor", 0);
    treeViewSW = ini.readBool(W, "TreeViewSW", true);
    treeViewWidth = ini.readInteger(W, "TreeViewWidth", 160);
    // Unlike panel1Height, a width under 10 is reset to the default of 160, not raised to 10.
    if (treeViewWidth < 10)
        treeViewWidth = 160;
    viewStyleNum = ini.readInteger(C, "ViewStyleNum", 0);
    mskFlg = ini.readBool(C, "MSKFlg", false);
    homeFlg = ini.readBool(C, "HomeFlg", true);
    homePath = ini.readString(C, "HomePath");
    buPath = ini.readString(C, "BUPath");
    ldPath = ini.readString(C, "LDPath");
    chkBx8 = ini.readBool(C, "ChkBx8", false);
    chkBx9 = ini.readBool(C, "ChkBx9", false);
    rGroup4 = ini.readInteger(C, "RGroup4", 0);
    columnNum = ini.readInteger(SL, "ColumnNum", 16);
    // A stored count of 0 is treated as missing. Negative or oversized counts are kept as read.
    if (columnNum == 0)
        columnNum = 16;
    // All 17 widths are read whatever columnNum says. Keys are numbered from 1, so index 0 reads
    // "ColumnW1".
    for (int i = 0; i < 17; ++i)
        columnWidths[i] = ini.readInteger(SL, k("ColumnW", i + 1), 80);
    dSelctRGroup1 = ini.readInteger(C, "DSelctRGroup1", 0);
    dLstFrmFntSize = ini.readInteger(C, "DLstFrmFntSize", 8);
    mailerIndx = ini.readInteger(CN, "MailerIndx", 0);
    exchangerAccount = ini.readString(CN, "ExchangerAccount");
    mailTabIndx = ini.readInteger(CN, "Mail_Tabindx", 0);
    myMailAddress = ini.readString(CN, "MyMailAddress");
    fromName = ini.readString(CN, "FromName");
    smtpHost = ini.readString(CN, "SMTP_Host", QStringLiteral("localhost"));
    smtpPort = ini.readString(CN, "SMTP_Port", QStringLiteral("25"));
    smtpUser = ini.readString(CN, "SMTP_User");
    mailEncode = ini.readInteger(CN, "Mail_Encode", 0);
    smtpVerifyCert = ini.readBool(CN, "SMTP_VerifyCert", true);
    myMailSubject = ini.readString(CN, "MyMailSubject");
}

bool Settings::applyDefaultColumnsIfNeeded()
{
    // A single empty field name among the ten is enough to replace the whole layout.
    bool anyEmpty = false;
    for (const GridColumn& c : columns)
        anyEmpty = anyEmpty || c.fieldName.isEmpty();
    if (!anyEmpty)
        return false;
    // Only names and titles are replaced. Widths and the visible flags read from the file are
    // kept, except for the three columns hidden below.
    for (int i = 0; i < 10; ++i) {
        columns[i].fieldName = QString::fromUtf8(kDefaultListColumns[i].fieldName);
        columns[i].titleCaption = QString::fromUtf8(kDefaultListColumns[i].title);
    }
    // Hides the message ID, account and file-name columns in the default layout.
    columns[0].visible = false;
    columns[2].visible = false;
    columns[8].visible = false;
    return true;
}

void Settings::writeTo(platform::IniStore& ini, bool homeShowFlg) const
{
    ini.writeInteger(W, "Left", left);
    ini.writeInteger(W, "Top", top);
    ini.writeInteger(W, "Width", width);
    ini.writeInteger(W, "Height", height);
    ini.writeInteger(W, "Panel1Height", panel1Height);
    ini.writeBool(W, "TreeViewSW", treeViewSW);
    ini.writeInteger(W, "TreeViewWidth", treeViewWidth);
    ini.writeInteger(LW, "Width", lstWidth);
    ini.writeInteger(LW, "Height", lstHeight);
    ini.writeInteger(C, "Theme", theme);
    ini.writeInteger(C, "MLFilter_Index", mlFilterIndex);
    ini.writeString(C, "MLRead_Path", mlReadPath);
    ini.writeString(C, "MLStore_Path", mlStorePath);
    // (the parameter rows are written here by the caller, between these keys)
    ini.writeString(C, "FontName", fontName);
    ini.writeInteger(C, "FontSize", fontSize);
    ini.writeInteger(C, "FontColor", fontColor);
    ini.writeBool(C, "TAB1_Visible", tab1Visible);
    ini.writeBool(C, "TAB3_Visible", tab3Visible);
    // When homeShowFlg is false, no home-path key is written, so whatever the file held stays.
    if (homeShowFlg)
        ini.writeString(C, "HomePATH", homePath);
    ini.writeString(C, "LDPath", ldPath);
    ini.writeString(C, "BUPath", buPath);
    ini.writeBool(C, "ChkBx8", chkBx8);
    ini.writeBool(C, "ChkBx9", chkBx9);
    ini.writeInteger(C, "RGroup4", rGroup4);
    ini.writeInteger(C, "ViewStyleNum", viewStyleNum);
    ini.writeBool(C, "MSKFlg", mskFlg);
    // Always writes true, whatever homeFlg holds.
    ini.writeBool(C, "HomeFlg", true);
    ini.writeInteger(C, "DSelctRGroup1", dSelctRGroup1);
    ini.writeInteger(C, "DLstFrmFntSize", dLstFrmFntSize);
    ini.writeString(DB, "Server", server);
    ini.writeString(DB, "DBPath", dbPath);
    for (int i = 0; i < 10; ++i) {
        ini.writeBool(G, k("Visible_", i), columns[i].visible);
        ini.writeInteger(G, k("Columns_", i), columns[i].width);
        ini.writeString(G, k("FieldName_", i), columns[i].fieldName);
        ini.writeString(G, k("TitelCaption_", i), columns[i].titleCaption);
    }
    // The count is written as stored, but the widths written are clamped to the array. A columnNum
    // of 20 writes "ColumnNum"=20 with ColumnW1..ColumnW17, and a negative count writes no widths.
    const int n = qBound(0, columnNum, 17);
    ini.writeInteger(SL, "ColumnNum", columnNum);
    for (int i = 0; i < n; ++i)
        ini.writeInteger(SL, k("ColumnW", i + 1), columnWidths[i]);
    ini.writeInteger(CN, "Mail_Tabindx", mailTabIndx);
    ini.writeInteger(CN, "MailerIndx", mailerIndx);
    ini.writeString(CN, "SMTP_Host", smtpHost);
    ini.writeString(CN, "SMTP_Port", smtpPort);
    ini.writeString(CN, "SMTP_User", smtpUser);
    ini.writeInteger(CN, "Mail_Encode", mailEncode);
    ini.writeBool(CN, "SMTP_VerifyCert", smtpVerifyCert);
    ini.writeString(CN, "ExchangerAccount", exchangerAccount);
    ini.writeString(CN, "MyMailAddress", myMailAddress);
    ini.writeString(CN, "FromName", fromName);
    ini.writeString(CN, "MyMailSubject", myMailSubject);
    // One key per entry, ADRS0 upward. An empty list writes nothing in this section.
    for (int i = 0; i < recipientChecks.size(); ++i)
        ini.writeBool(QStringLiteral("ADCondition"), k("ADRS", i), recipientChecks[i]);
}

} // namespace lark::shell
