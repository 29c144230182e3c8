/*
 * Builds the main window in code: menus, timers, five tab pages and a button bar. The constructor
 * first fills the control arrays that are addressed by parameter index, because the page builders
 * mostly place those controls rather than create them. Placing a control in a layout gives it its
 * parent, and so its owner. The three Install functions run last, when the window is complete.
 * Small helpers at the top supply captions, value fields, pictures and coloured panels, so that
 * the pages look alike.
 */
#include "mainwin/ui/frm_main.h"
#include "common/ui/window_place.h"

#include "common/ui/named_widget.h"
#include "link/ui/exchange_wait.h"
#include "mainwin/run_state.h"

#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

// The pictures are compiled into the GUI library; the library is static, so
// the resource has to be pulled in by a call.
static void initMainwinResources() { Q_INIT_RESOURCE(mainwin); }

// ---------------------------------------------------------------------------
// ShapeLamp and panel colours

ShapeLamp::ShapeLamp(QWidget *parent) : QWidget(parent)
{
    setFixedSize(16, 16);
}

void ShapeLamp::setFillColor(const QColor &c)
{
    // An unchanged colour returns early, so a caller may set the colour as often as it likes
    // without causing a repaint.
    if (fill_ == c)
        return;
    fill_ = c;
    update();
}

void ShapeLamp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(fill_);
    // The 1-pixel pen is centred on the outline, so the circle is inset by 1.5. In the 16-pixel
    // lamp it runs from 1.5 to 14.5, the pen covers 1 to 15, and the edge is not clipped.
    p.drawEllipse(QRectF(1.5, 1.5, width() - 3.0, height() - 3.0));
}

// Changes just the Window colour in a copy of the panel's palette and leaves the other colours
// alone. Filling has to be switched on as well, because a plain child widget otherwise lets its
// parent's background show through. A null panel is ignored.
void setPanelBackColor(QWidget *panel, const QColor &c)
{
    if (!panel)
        return;
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, c);
    panel->setPalette(pal);
    panel->setAutoFillBackground(true);
}

// Reads back the colour set by setPanelBackColor. A null panel gives a default QColor, which is
// invalid, so a caller can tell it from a real colour with isValid.
QColor panelBackColor(const QWidget *panel)
{
    return panel ? panel->palette().color(QPalette::Window) : QColor();
}

// ---------------------------------------------------------------------------
// Building blocks

namespace {

// Design colour of the configuration panels.
const QColor kPanelGrey(247, 247, 247);
const QString kConfigStaleText =
    QStringLiteral("values read before the device restarted: File > Save waits until they are read again");

// The label usually starts without a parent; the layout it is added to hands it to the widget that
// carries the layout, which then deletes it.
QLabel *caption(const QString &text, QWidget *parent = nullptr)
{
    return new QLabel(text, parent);
}

QLabel *title(const QString &text)
{
    auto *l = new QLabel(text);
    // The label's own font is copied and changed, so family and size stay those of the application
    // and just the weight differs.
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The width is fixed, so a field does not grow with its column. The default of 70 pixels suits
// short numbers; callers pass a larger width or call setFixedWidth afterwards, which replaces this
// one.
QLineEdit *valueField(const QString &name, int width = 70)
{
    auto *e = named(new QLineEdit, name);
    e->setFixedWidth(width);
    return e;
}

QLabel *picture(const QString &name, const QString &resource)
{
    auto *l = named(new QLabel, name);
    // The resources must be registered before this runs. A pixmap loaded from an unknown path is
    // null, and the label would stay empty without any error.
    l->setPixmap(QPixmap(resource));
    return l;
}

// A configuration panel with a title (the panels are coloured by the
// configuration state, so their background is filled).
QFrame *panel(const QString &name, QLabel *titleLabel, QGridLayout *&grid)
{
    auto *f = named(new QFrame, name);
    f->setFrameShape(QFrame::StyledPanel);
    setPanelBackColor(f, kPanelGrey);
    auto *v = new QVBoxLayout(f);
    v->setContentsMargins(8, 6, 8, 8);
    if (titleLabel)
        v->addWidget(titleLabel);
    // The new grid is handed back through the reference, so a page builder can reuse one variable
    // for all its panels: after each call it points at the latest grid. The earlier grids stay
    // owned by their own panels, but controls for a panel must be added before the next call.
    grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    v->addLayout(grid);
    return f;
}

// Captions of the parameter labels as designed (fail position Close).
QString parameterCaption(int index)
{
    // Each index for which the constructor creates a label gets a text here: most by a case, 9 to
    // 17 by the calculation after the switch. A new label index needs a case too, or its label
    // comes up empty.
    switch (index) {
    case 0: return QStringLiteral(" Kp opening");
    case 1: return QStringLiteral(" Kp closing");
    case 2: return QStringLiteral(" Ti opening (ms)");
    case 3: return QStringLiteral(" Ti closing (ms)");
    case 4: return QStringLiteral(" Td opening (ms)");
    case 5: return QStringLiteral(" Td closing (ms)");
    case 6: return QStringLiteral(" Dead band (%)");
    case 7: return QStringLiteral(" Sensor pos. lower limit");
    case 8: return QStringLiteral(" Sensor pos. upper limit");
    case 18: return QStringLiteral(" Service Mode");
    case 19: return QStringLiteral(" Quick Exit");
    case 25: return QStringLiteral(" Split range function");
    case 26: return QStringLiteral(" Transfer Function");
    case 27: return QStringLiteral(" Lower limit (%)");
    case 28: return QStringLiteral(" Upper limit (%)");
    case 29: return QStringLiteral(" Close point (%)");
    case 30: return QStringLiteral(" Open  point (%)");
    case 31: return QStringLiteral(" Close vel. limit (s/100%)");
    case 32: return QStringLiteral(" Open  vel. limit (s/100%)");
    case 33: return QStringLiteral(" Lower range value (%)");
    case 34: return QStringLiteral(" Upper range value (%)");
    case 35: return QStringLiteral(" Actual sensor pos. reading");
    case 36: return QStringLiteral(" Status");
    case 37: return QStringLiteral(" Progr./Err.");
    case 38: return QStringLiteral("Setpoint");
    case 39: return QStringLiteral(" Data Source");
    case 40: return QStringLiteral("Close");
    case 41: return QStringLiteral("Open");
    case 42: return QStringLiteral(" Damping factor open ");
    case 43: return QStringLiteral("Switched ctrl err threshold (%)");
    case 44: return QStringLiteral("Sweep pressure (bar)");
    case 46: return QStringLiteral(" Damping factor close");
    case 47: return QStringLiteral("mbar");
    case 49: return QStringLiteral(" Dev. ID");
    case 50: return QStringLiteral(" REQ110 PARAM");
    case 67: return QStringLiteral(" Analog Feedback");
    case 70: return QStringLiteral(" Digital Input 1");
    case 71: return QStringLiteral(" Digital Input 2");
    case 75: return QStringLiteral("Ana DAC 4mA Limit (bits)");
    case 76: return QStringLiteral("Ana DAC 20mA Limit (bits)");
    case 77: return QStringLiteral(" Close");
    case 78: return QStringLiteral(" Open");
    case 86: return QStringLiteral("ST0");
    case 87: return QStringLiteral("ST1");
    case 88: return QStringLiteral("ST2");
    case 89: return QStringLiteral("ST3");
    case 94: return QStringLiteral(" Stability Control Factor");
    default: break;
    }
    // The nine points of the offset map get their caption from the index: 9 gives (9 - 8) * 10,
    // shown as "10.0%", and 17 gives "90.0%".
    if (index >= 9 && index <= 17)
        return QStringLiteral("%1.0%").arg((index - 8) * 10);
    return QString();
}

// Captions of the parameter check boxes.
QString checkCaption(int index)
{
    // Indices 19 to 22 are numbered 1 to 4. The other check boxes all read " Enabled", because
    // they stand beside a label that says what they enable.
    if (index >= 19 && index <= 22)
        return QStringLiteral(" Travel ctrl flag %1").arg(index - 18);
    return QStringLiteral(" Enabled");
}

// Device-variable rows as designed: name and unit.
struct DevVarRow {
    // Plain UTF-8 text, decoded with fromUtf8 when the labels are made; the degree sign in the
    // table would be wrong if read as Latin-1.
    const char *name;
    const char *unit;
};
// The position in this table is the index in LDEVVARNAME, TDEVVAR and LDEVVARUI. buildStatusPage
// puts 0 to 3 in its first grid, 4 and 5 in the PRESS box and 6 and 7 below it, so moving a row
// here also moves it to another group.
const DevVarRow kDevVarRows[8] = {
    {" ActPos", "%"}, {" ReqPos", "%"}, {" Input", "mA"}, {" PS", "bar"},
    {" PA", "bar"},   {" DP", "bar"},   {" Temp", "\u00B0C"}, {" Var7", ""},
};

} // namespace

// ---------------------------------------------------------------------------
// frmMain

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    // This has to come before the first picture is loaded, since the icons and pixmaps below are
    // read from ":/mainwin/" paths.
    initMainwinResources();
    setObjectName(QStringLiteral("frmMain"));
    // Every other window of the program is owned by this one.
    setOwnerWindow(this);
    setWindowIcon(QIcon(QStringLiteral(":/mainwin/stdform.png")));
    setWindowTitle(QStringLiteral("Farlink"));

    keepWindowsAlive();
    // Parameter controls that are created by index on the pages below.
    for (int i : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                  36, 37, 38, 39, 40, 41, 42, 43, 44, 46, 47, 49, 50, 75, 76, 77, 78, 86, 87, 88, 89, 94})
        TCfg_Param.add(i, valueField(arrayElementName(QStringLiteral("TCfg_Param"), i)));
    // The arrays are separate, so one index may occur in several of them: 2 has a label, a value
    // field and a check box, while 25 has a label and a check box but no field. The controls have
    // no parent yet; one that no page placed in a layout would stay outside the window and would
    // not be deleted with it.
    for (int i : {2, 3, 19, 20, 21, 22, 23, 24, 25, 45, 91, 95})
        CckCfg_Param.add(i, named(new QCheckBox(checkCaption(i)), arrayElementName(QStringLiteral("CckCfg_Param"), i)));
    // Indices 79 and 80 have no label of their own: they share the labels 77 and 78 on the
    // configuration page. That page also lowers their minimum width, because each shares its cell
    // with a value field.
    for (int i : {18, 26, 67, 70, 71, 79, 80}) {
        auto *c = named(new QComboBox, arrayElementName(QStringLiteral("CmbCfg_Param"), i));
        c->setMinimumWidth(i == 18 ? 230 : 170);
        CmbCfg_Param.add(i, c);
    }
    // The test leaves gaps, such as 20 to 24, 45, 91 and 95, where a check box either carries its
    // own text or stands beside a label from elsewhere. An index must pass this test before a page
    // builder may ask for its label.
    for (int i = 0; i <= 94; ++i) {
        const bool has = (i <= 19) || (i >= 25 && i <= 44) || i == 46 || i == 47 || i == 49 || i == 50 ||
                         i == 67 || i == 70 || i == 71 || (i >= 75 && i <= 78) || (i >= 86 && i <= 89) ||
                         i == 94;
        if (has)
            LCfg_Param.add(i, named(new QLabel(parameterCaption(i)), arrayElementName(QStringLiteral("LCfg_Param"), i)));
    }
    // Status, progress, data source and device ID need more room than the 70 pixels valueField
    // gave them. The second setFixedWidth simply replaces the first.
    TCfg_Param(36)->setFixedWidth(260);
    TCfg_Param(37)->setFixedWidth(260);
    TCfg_Param(39)->setFixedWidth(260);
    TCfg_Param(49)->setFixedWidth(110);
    keepWindowsAlive();

    for (int n = 0; n < 8; ++n) {
        auto *name = named(new QLabel(QString::fromUtf8(kDevVarRows[n].name)), arrayElementName(QStringLiteral("LDEVVARNAME"), n));
        // The rows end up in three separate grids, which do not share column widths. The fixed 64
        // pixels, used for the ErrPos caption as well, keep the name columns equally wide.
        name->setFixedWidth(64);
        LDEVVARNAME.add(n, name);
        auto *v = valueField(arrayElementName(QStringLiteral("TDEVVAR"), n));
        v->setReadOnly(true);
        v->setAlignment(Qt::AlignRight);
        TDEVVAR.add(n, v);
        LDEVVARUI.add(n, named(new QLabel(QString::fromUtf8(kDevVarRows[n].unit)), arrayElementName(QStringLiteral("LDEVVARUI"), n)));
    }
    {
        // This array has the single element 0, which buildStatusPage shows as the ErrPos row under
        // the first four device variables. It is read-only and right-aligned like those, so the
        // figures line up.
        auto *e = valueField(arrayElementName(QStringLiteral("TELABVAR"), 0));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        TELABVAR.add(0, e);
    }

    // Building this window takes a while: at start-up (inside a busy
    // scope) the windows already shown paint between its parts.
    keepWindowsAlive();
    buildMenus();
    buildTimers();

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    // The order of the addTab calls fixes the tab indices: Device Status 0, Configuration 1,
    // Calibration 2, Advanced 3, HART 4. Inserting a page in between shifts the ones after it,
    // which matters to code that addresses tabs by number.
    SSTabMain = named(new QTabWidget, QStringLiteral("SSTabMain"));
    SSTabMain->addTab(buildStatusPage(), QStringLiteral("Device Status"));
    keepWindowsAlive();
    SSTabMain->addTab(buildConfigurationPage(), QStringLiteral("Configuration"));
    keepWindowsAlive();
    SSTabMain->addTab(buildCalibrationPage(), QStringLiteral("Calibration"));
    keepWindowsAlive();
    SSTabMain->addTab(buildAdvancedPage(), QStringLiteral("Advanced"));
    keepWindowsAlive();
    SSTabMain->addTab(buildHartPage(), QStringLiteral("HART"));
    keepWindowsAlive();
    // The stretch of 1 gives the tabs all extra height when the window grows; the button bar,
    // added without a stretch, keeps its own height.
    layout->addWidget(SSTabMain, 1);
    layout->addWidget(buildButtonBar());
    setCentralWidget(central);
    resize(1040, 741);

    // A list that shows a text of its own (a code none of its entries
    // carries) drops that text once an entry is selected.
    for (auto *list : findChildren<QComboBox *>())
        connect(list, &QComboBox::currentIndexChanged, list, [list](int index) {
            // Index -1 means that nothing is selected, which is exactly when the list shows its
            // placeholder, so the text must survive that case. The search for lists above covers
            // just those that already belong to this window, so a list created later does not get
            // this behaviour.
            if (index >= 0)
                list->setPlaceholderText(QString());
        });
    keepWindowsAlive();
    // These three come last because only now have the builders assigned their menus, timers and
    // controls. Moving one of them up would let it meet members that are not set yet.
    InstallFileMenus();
    InstallParamEditing();
    InstallCommands();
}

// Both globals are read at each call, so the answer follows them without any refresh. With
// g4mAPosition at 1, a gFailPosition of 0 gives true and -1 gives false; with any other
// g4mAPosition the result is false.
bool frmMain::maInversion() const
{
    return g4mAPosition == 1 && gFailPosition != -1;
}

void frmMain::buildMenus()
{
    auto *bar = menuBar();
    // Sets the member through the reference and names two objects: the menu, for example
    // "MnuFile", and the action that is its title in the bar, "MnuFile_Title". The suffix keeps
    // the two names distinct for a search by object name.
    auto menu = [&](QMenu *&m, const char *name, const QString &text) {
        m = named(bar->addMenu(text), QString::fromLatin1(name));
        named(m->menuAction(), QString::fromLatin1(name) + QStringLiteral("_Title"));
    };
    // Appends to the menu it is given, so the order of the calls is the order on screen, and the
    // separators fall where they are added between the calls.
    auto action = [&](QMenu *m, QAction *&a, const char *name, const QString &text) {
        a = named(m->addAction(text), QString::fromLatin1(name));
    };

    menu(MnuFile, "MnuFile", QStringLiteral("&File"));
    action(MnuFile, MnuLoad, "MnuLoad", QStringLiteral("&Load"));
    action(MnuFile, MnuSave, "MnuSave", QStringLiteral("&Save"));
    action(MnuFile, MnuReport, "MnuReport", QStringLiteral("&Report"));
    MnuFile->addSeparator();
    action(MnuFile, MnuExit, "MnuExit", QStringLiteral("&Exit"));

    menu(MnuDevice, "MnuDevice", QStringLiteral("&Device"));
    action(MnuDevice, MnuDownload, "MnuDownload", QStringLiteral("D&ownload from Positioner"));
    MnuDevice->addSeparator();
    action(MnuDevice, MnuUpload, "MnuUpload", QStringLiteral("&Upload Param"));
    action(MnuDevice, MnuUploadCompleto, "MnuUploadCompleto", QStringLiteral("U&pload Param+CalibData"));
    MnuDevice->addSeparator();
    // This menu hangs below MnuDevice and not on the bar, so it does not go through the menu
    // helper, and its title action gets no "_Title" name.
    MnuMeasUnits = named(MnuDevice->addMenu(QStringLiteral("&Measurement Units")), QStringLiteral("MnuMeasUnits"));
    auto *units = new QActionGroup(this);
    // In an exclusive group, checking one entry unchecks the other, and clicking the checked entry
    // does not clear it. Once one is checked, exactly one unit system stays marked.
    units->setExclusive(true);
    const QString unitText[2] = {QStringLiteral("Me&tric"), QStringLiteral("Imperi&al")};
    for (int i = 0; i < 2; ++i) {
        auto *a = named(MnuMeasUnits->addAction(unitText[i]), arrayElementName(QStringLiteral("MnuSistemaMisura"), i));
        a->setCheckable(true);
        units->addAction(a);
        MnuSistemaMisura.add(i, a);
    }
    // Index 0, metric, is the starting mark. setChecked sends toggled but not triggered, so a
    // handler connected to triggered would not run for a change made this way.
    MnuSistemaMisura(0)->setChecked(true);

    menu(MnuPassword, "MnuPassword", QStringLiteral("&Password"));
    action(MnuPassword, MnuLogin, "MnuLogin", QStringLiteral("&Login"));
    MnuPassword->addSeparator();
    action(MnuPassword, MnuCambioPwd, "MnuCambioPwd", QStringLiteral("&Change"));

    menu(MnuDataRec, "MnuDataRec", QStringLiteral("D&ata Recording"));
    action(MnuDataRec, MnuStatusRec, "MnuStatusRec", QStringLiteral("Stat&us"));
    MnuDataRec->addSeparator();
    action(MnuDataRec, MnuStartStopRec, "MnuStartStopRec", QStringLiteral("S&tart/Stop"));

    // An action placed straight on the bar, unlike its neighbours: a click triggers it at once and
    // no menu opens.
    MnuGraph = named(bar->addAction(QStringLiteral("&Graph")), QStringLiteral("MnuGraph"));

    menu(MnuTest, "MnuTest", QStringLiteral("&Test"));
    action(MnuTest, MnuTestVS, "MnuTestVS", QStringLiteral("&Valve Signature"));
    action(MnuTest, MnuTestSR, "MnuTestSR", QStringLiteral("&Step Response"));
    action(MnuTest, MnuTestFreq, "MnuTestFreq", QStringLiteral("&Freq. Response"));

    menu(MnuAbout, "MnuAbout", QStringLiteral("&Help"));
    action(MnuAbout, MnuInfo, "MnuInfo", QStringLiteral("&Info"));
}

void frmMain::buildTimers()
{
    // Creates a named timer owned by the window, with its interval in milliseconds. Setting an
    // interval does not start a timer, and a QTimer repeats until it is stopped. At 60 ms,
    // TimerGraf ticks about 16 times a second while it runs.
    auto timer = [this](QTimer *&t, const char *name, int interval) {
        t = named(new QTimer(this), QString::fromLatin1(name));
        t->setInterval(interval);
    };
    timer(TimerRefresh, "TimerRefresh", 1000);
    timer(TimerGraf, "TimerGraf", 60);
    timer(TimerBackground, "TimerBackground", 500);
    timer(TimeTMOutComm, "TimeTMOutComm", 2000);
    timer(TmrLedComm, "TmrLedComm", 300);
    timer(TimerEnd, "TimerEnd", 200);
    // The one timer that runs from the start; the other five are left stopped, with just their
    // interval set.
    TmrLedComm->start();
}

QWidget *frmMain::buildStatusPage()
{
    auto *page = new QWidget;
    // A grid of two by two: identity and service mode on top, the device variables below on the
    // left, position and system status below on the right. The page has no parent until addTab
    // takes it over.
    auto *top = new QGridLayout(page);

    // Device identity, family picture, LED and cold-start indicator.
    auto *identity = new QGroupBox(QStringLiteral("DEVICE"));
    {
        auto *g = new QGridLayout(identity);
        ImagePage0_QZ = picture(QStringLiteral("ImagePage0_QZ"), QStringLiteral(":/mainwin/page0_qz.png"));
        ImagePage0_MZ = picture(QStringLiteral("ImagePage0_MZ"), QStringLiteral(":/mainwin/page0_mz.png"));
        // Both family pictures share one row layout. A hidden widget takes no space there, so
        // hiding one and showing the other swaps them in place.
        ImagePage0_MZ->hide();
        auto *pics = new QHBoxLayout;
        pics->addWidget(ImagePage0_QZ);
        pics->addWidget(ImagePage0_MZ);
        // The picture spans rows 0 to 4: the four identity rows filled by the loop below and the
        // communication row under them. Adding an identity row means moving the communication row
        // and changing this span.
        g->addLayout(pics, 0, 0, 5, 1);
        LbTag = named(new QLabel, QStringLiteral("LbTag"));
        LbSerialNumber = named(new QLabel, QStringLiteral("LbSerialNumber"));
        LbDesc = named(new QLabel, QStringLiteral("LbDesc"));
        LbMessage = named(new QLabel, QStringLiteral("LbMessage"));
        const std::pair<const char *, QLabel *> rows[] = {
            {"Tag:", LbTag}, {"Serial Nr.:", LbSerialNumber}, {"Descriptor:", LbDesc}, {"Message:", LbMessage}};
        int r = 0;
        for (const auto &[text, lb] : rows) {
            g->addWidget(caption(QString::fromLatin1(text)), r, 1);
            // The labels are created empty; the minimum width keeps the column from collapsing
            // until texts arrive.
            lb->setMinimumWidth(220);
            g->addWidget(lb, r, 2);
            ++r;
        }
        auto *led = new QHBoxLayout;
        ShLedComm = named(new ShapeLamp, QStringLiteral("ShLedComm"));
        led->addWidget(ShLedComm);
        led->addWidget(caption(QStringLiteral("Communication")));
        LbConfigFromFile =
            named(new QLabel(QStringLiteral("values from a file: the device is not polled until Upload or Download")),
                  QStringLiteral("LbConfigFromFile"));
        LbConfigFromFile->hide();
        led->addWidget(LbConfigFromFile);
        led->addSpacing(16);
        PictureColdStart = picture(QStringLiteral("PictureColdStart"), QStringLiteral(":/mainwin/coldstart.png"));
        LbColdStart = named(new QLabel(QStringLiteral(" Device has been reset !")), QStringLiteral("LbColdStart"));
        // An explicit hide lasts when the parent window is shown later, so the reset notice stays
        // out of sight until it is shown by a call of its own.
        PictureColdStart->hide();
        LbColdStart->hide();
        led->addWidget(PictureColdStart);
        led->addWidget(LbColdStart);
        led->addStretch();
        g->addLayout(led, 4, 1, 1, 2);
        // On a row of its own and wrapped: the long words would otherwise
        // widen the panel, and the main window past the screen, for good.
        LbConfigStale = named(new QLabel(kConfigStaleText), QStringLiteral("LbConfigStale"));
        LbConfigStale->setWordWrap(true);
        LbConfigStale->hide();
        g->addWidget(LbConfigStale, 5, 1, 1, 2);
        g->setColumnStretch(2, 1);
    }
    top->addWidget(identity, 0, 0);

    // Service mode, the warning banner and the manual set-points.
    auto *mode = new QGroupBox(QStringLiteral("SERVICE MODE"));
    {
        auto *g = new QGridLayout(mode);
        g->addWidget(LCfg_Param(18), 0, 0);
        g->addWidget(CmbCfg_Param(18), 0, 1, 1, 2);
        g->addWidget(LCfg_Param(38), 1, 0);
        g->addWidget(TCfg_Param(38), 1, 1);
        // Parameter 47 is laid out the other way round: its label " mbar" is a unit and so stands
        // to the right of the field. The field sits in the column of the set-point above it.
        g->addWidget(TCfg_Param(47), 2, 1);
        g->addWidget(LCfg_Param(47), 2, 2);
        ImageWarning = picture(QStringLiteral("ImageWarning"), QStringLiteral(":/mainwin/warning.png"));
        LbWarning = named(new QLabel, QStringLiteral("LbWarning"));
        QFont f = LbWarning->font();
        f.setBold(true);
        LbWarning->setFont(f);
        // The style sheet sets just the colour, so the bold font assigned before it stays in
        // force.
        LbWarning->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
        ImageWarning->hide();
        LbWarning->hide();
        auto *w = new QHBoxLayout;
        w->addWidget(ImageWarning);
        w->addWidget(LbWarning, 1);
        g->addLayout(w, 3, 0, 1, 3);
        g->setRowStretch(4, 1);
        g->setColumnStretch(2, 1);
    }
    top->addWidget(mode, 0, 1);

    // Device variables.
    auto *vars = new QGroupBox(QStringLiteral("DEVICE VARIABLES"));
    {
        auto *v = new QVBoxLayout(vars);
        // Here r is the row in the given grid and n the index of the device variable. They agree
        // in the first grid only; in the pressure box, row 0 holds variable 4, and in the last
        // grid row 0 holds variable 6.
        auto row = [this](QGridLayout *g, int r, int n) {
            g->addWidget(LDEVVARNAME(n), r, 0);
            g->addWidget(TDEVVAR(n), r, 1);
            g->addWidget(LDEVVARUI(n), r, 2);
        };
        auto *g1 = new QGridLayout;
        for (int n = 0; n <= 3; ++n)
            row(g1, n, n);
        auto *errPos = caption(QStringLiteral(" ErrPos "));
        errPos->setFixedWidth(64);
        g1->addWidget(errPos, 4, 0);
        g1->addWidget(TELABVAR(0), 4, 1);
        g1->addWidget(caption(QStringLiteral("%")), 4, 2);
        // An empty column takes the spare width, so the name, the field and the unit stay together
        // at the left. The other grids of the window use the same trick with the first column they
        // leave free.
        g1->setColumnStretch(3, 1);
        v->addLayout(g1);
        // The two pressures have a box of their own with a name and a member, so they can be shown
        // or hidden together without touching the other variables.
        FramePressures = named(new QGroupBox(QStringLiteral("PRESS")), QStringLiteral("FramePressures"));
        auto *g2 = new QGridLayout(FramePressures);
        row(g2, 0, 4);
        row(g2, 1, 5);
        g2->setColumnStretch(3, 1);
        v->addWidget(FramePressures);
        auto *g3 = new QGridLayout;
        row(g3, 0, 6);
        row(g3, 1, 7);
        g3->setColumnStretch(3, 1);
        v->addLayout(g3);
        v->addStretch();
    }
    top->addWidget(vars, 1, 0);

    // Position bars and the system status.
    auto *right = new QVBoxLayout;
    auto *pos = new QGroupBox(QStringLiteral("POSITION"));
    {
        auto *g = new QGridLayout(pos);
        ProgBarActPos = named(new QProgressBar, QStringLiteral("ProgBarActPos"));
        ProgBarReqPos = named(new QProgressBar, QStringLiteral("ProgBarReqPos"));
        for (auto *b : {ProgBarActPos, ProgBarReqPos}) {
            // The bars have 10000 steps instead of Qt's default 100, so a value must be scaled
            // before it is set: the middle of the bar is 5000, and 50 would hardly show.
            b->setRange(0, 10000);
            b->setValue(0);
            b->setTextVisible(false);
        }
        g->addWidget(caption(QStringLiteral("Actual position")), 0, 0);
        g->addWidget(ProgBarActPos, 0, 1);
        g->addWidget(caption(QStringLiteral("Requested position")), 1, 0);
        g->addWidget(ProgBarReqPos, 1, 1);
    }
    right->addWidget(pos);
    FrameSystemStatus = named(new QGroupBox(QStringLiteral("SYSTEM STATUS")), QStringLiteral("FrameSystemStatus"));
    {
        auto *v = new QVBoxLayout(FrameSystemStatus);
        TxtInfo_uiStatus03 = named(new QPlainTextEdit, QStringLiteral("TxtInfo_uiStatus03"));
        TxtInfo_uiStatus03->setReadOnly(true);
        TxtInfo_uiStatus03->setMinimumHeight(150);
        v->addWidget(TxtInfo_uiStatus03, 1);
        auto *h = new QHBoxLayout;
        CmdRefresh_uiStatus03 =
            named(new QPushButton(QStringLiteral("Refresh Status 00-03")), QStringLiteral("CmdRefresh_uiStatus03"));
        CmdClear_uiStatus0and2 =
            named(new QPushButton(QStringLiteral("Clear latched errors")), QStringLiteral("CmdClear_uiStatus0and2"));
        h->addWidget(CmdRefresh_uiStatus03);
        h->addWidget(CmdClear_uiStatus0and2);
        h->addStretch();
        v->addLayout(h);
    }
    right->addWidget(FrameSystemStatus, 1);
    top->addLayout(right, 1, 1);
    // Equal stretches make the two columns share spare width evenly, and row 1 takes the spare
    // height, which lets the status text grow with the window.
    top->setColumnStretch(0, 1);
    top->setColumnStretch(1, 1);
    top->setRowStretch(1, 1);
    return page;
}

QWidget *frmMain::buildConfigurationPage()
{
    auto *page = new QWidget;
    auto *cols = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    cols->addLayout(left, 1);
    cols->addLayout(right, 1);
    QGridLayout *g = nullptr;

    // Travel control: limits, travel functions, cut-off and quick exit.
    ShapeSysSetup = panel(QStringLiteral("ShapeSysSetup"), title(QStringLiteral("TRAVEL CONTROL")), g);
    {
        // The indexed controls were created by the constructor; adding them here makes the panel
        // their parent. A widget has one place, so an index put on a second page would vanish from
        // this one.
        g->addWidget(LCfg_Param(27), 0, 0);
        g->addWidget(TCfg_Param(27), 0, 1);
        g->addWidget(LCfg_Param(28), 0, 2);
        g->addWidget(TCfg_Param(28), 0, 3);
        g->addWidget(LCfg_Param(29), 1, 0);
        g->addWidget(TCfg_Param(29), 1, 1);
        g->addWidget(LCfg_Param(30), 1, 2);
        g->addWidget(TCfg_Param(30), 1, 3);
        g->addWidget(caption(QStringLiteral("Function / position (%)")), 2, 0, 1, 4);
        g->addWidget(LCfg_Param(77), 3, 0);
        // The list and the value field share one grid cell through a small row layout. The indices
        // pair up with a difference of 2: list 79 belongs to field 77, and list 80 to field 78.
        auto *close = new QHBoxLayout;
        close->addWidget(CmbCfg_Param(79));
        close->addWidget(TCfg_Param(77));
        g->addLayout(close, 3, 1);
        g->addWidget(LCfg_Param(78), 3, 2);
        auto *open = new QHBoxLayout;
        open->addWidget(CmbCfg_Param(80));
        open->addWidget(TCfg_Param(78));
        g->addLayout(open, 3, 3);
        // The constructor gave these lists a minimum of 170 pixels; beside a field in the same
        // cell that would make the panel too wide.
        CmbCfg_Param(79)->setMinimumWidth(110);
        CmbCfg_Param(80)->setMinimumWidth(110);
        g->addWidget(caption(QStringLiteral("CutOff pressure (bar)")), 4, 0, 1, 4);
        g->addWidget(LCfg_Param(40), 5, 0);
        g->addWidget(TCfg_Param(40), 5, 1);
        g->addWidget(LCfg_Param(41), 5, 2);
        g->addWidget(TCfg_Param(41), 5, 3);
        // Quick exit: each label lies exactly over its threshold field.
        g->addWidget(LCfg_Param(19), 6, 0, 1, 4);
        CkQExit0 = named(new QCheckBox(QStringLiteral(" Close")), QStringLiteral("CkQExit0"));
        CkQExit100 = named(new QCheckBox(QStringLiteral(" Open")), QStringLiteral("CkQExit100"));
        const QString why = QStringLiteral("DbClick  To Know Why this parameter is disabled");
        LabelQuickExit0 = named(new QLabel(why), QStringLiteral("LabelQuickExit0"));
        LabelQuickExit100 = named(new QLabel(why), QStringLiteral("LabelQuickExit100"));
        TQuickExit0 = valueField(QStringLiteral("TQuickExit0"));
        TQuickExit100 = valueField(QStringLiteral("TQuickExit100"));
        for (auto *l : {LabelQuickExit0, LabelQuickExit100}) {
            // The width equals the default width of valueField, so the explaining label and the
            // field above it cover the same strip.
            l->setFixedWidth(70);
            l->setToolTip(why);
        }
        g->addWidget(CkQExit0, 7, 0);
        // Label and field are put into the same cell on purpose; a grid layout allows this and
        // places them one over the other. While the field is shown it covers the label, and hiding
        // the field uncovers the explanation.
        g->addWidget(LabelQuickExit0, 7, 1);
        g->addWidget(TQuickExit0, 7, 1);
        g->addWidget(CkQExit100, 7, 2);
        g->addWidget(LabelQuickExit100, 7, 3);
        g->addWidget(TQuickExit100, 7, 3);
        // Makes the stacking explicit: the field lies above its label. The call takes effect
        // because adding both to the grid has already made them children of the same panel.
        TQuickExit0->raise();
        TQuickExit100->raise();
        // The four travel flags sit in a frame of their own, so the whole row can be hidden or
        // shown at once. Without margins, the frame lines up with the rows above it.
        FrameTravCtrl = named(new QFrame, QStringLiteral("FrameTravCtrl"));
        auto *h = new QHBoxLayout(FrameTravCtrl);
        h->setContentsMargins(0, 0, 0, 0);
        for (int i = 19; i <= 22; ++i)
            h->addWidget(CckCfg_Param(i));
        g->addWidget(FrameTravCtrl, 8, 0, 1, 4);
        g->setColumnStretch(4, 1);
    }
    left->addWidget(ShapeSysSetup);

    // Tuning.
    ShapeCfg2 = panel(QStringLiteral("ShapeCfg2"), title(QStringLiteral("TUNING")), g);
    {
        CckTuningMONO = named(new QCheckBox(QStringLiteral("MONO")), QStringLiteral("CckTuningMONO"));
        g->addWidget(CckTuningMONO, 0, 0);
        int r = 1;
        // Each pass fills one row with the opening value at the left and the closing value, index
        // i + 1, at the right. For i = 2 this is row 2: label, field and check box 2 in columns 0
        // to 2, and those of index 3 in columns 3 to 5. The other pairs leave the check-box
        // columns empty.
        for (int i : {0, 2, 4}) {
            g->addWidget(LCfg_Param(i), r, 0);
            g->addWidget(TCfg_Param(i), r, 1);
            if (i == 2)
                g->addWidget(CckCfg_Param(2), r, 2);
            g->addWidget(LCfg_Param(i + 1), r, 3);
            g->addWidget(TCfg_Param(i + 1), r, 4);
            if (i == 2)
                g->addWidget(CckCfg_Param(3), r, 5);
            ++r;
        }
        // The higher index comes first here, because 32 is the opening limit and the left half
        // holds the opening values. The check boxes follow in the same order: 24 belongs to 32,
        // and 23 to 31.
        g->addWidget(LCfg_Param(32), r, 0);
        g->addWidget(TCfg_Param(32), r, 1);
        g->addWidget(CckCfg_Param(24), r, 2);
        g->addWidget(LCfg_Param(31), r, 3);
        g->addWidget(TCfg_Param(31), r, 4);
        g->addWidget(CckCfg_Param(23), r, 5);
        ++r;
        g->addWidget(LCfg_Param(42), r, 0);
        g->addWidget(TCfg_Param(42), r, 1);
        g->addWidget(LCfg_Param(46), r, 3);
        g->addWidget(TCfg_Param(46), r, 4);
        ++r;
        // The constructor makes a label for index 6 but no value field, so the dead band is
        // reached through TDeadBand and not through TCfg_Param(6).
        TDeadBand = valueField(QStringLiteral("TDeadBand"));
        g->addWidget(LCfg_Param(6), r, 0);
        g->addWidget(TDeadBand, r, 1);
        g->setColumnStretch(6, 1);
    }
    left->addWidget(ShapeCfg2);
    left->addStretch();

    // Characterization.
    ShapeTranFuncCurve = panel(QStringLiteral("ShapeTranFuncCurve"), title(QStringLiteral("INPUT CHARACTERIZATION")), g);
    {
        g->addWidget(LCfg_Param(26), 0, 0);
        g->addWidget(CmbCfg_Param(26), 0, 1);
        CmdTranFuncCurve =
            named(new QPushButton(QStringLiteral("Transfer Function Curve")), QStringLiteral("CmdTranFuncCurve"));
        g->addWidget(CmdTranFuncCurve, 0, 2);
        g->setColumnStretch(3, 1);
    }
    right->addWidget(ShapeTranFuncCurve);

    // Inputs, analog output, fail and 4 mA position, pressure fall-back.
    ShapeCfg3 = panel(QStringLiteral("ShapeCfg3"), title(QStringLiteral("INPUTS / OUTPUTS")), g);
    {
        g->addWidget(LCfg_Param(25), 0, 0);
        g->addWidget(CckCfg_Param(25), 0, 1);
        g->addWidget(LCfg_Param(33), 1, 0);
        g->addWidget(TCfg_Param(33), 1, 1);
        g->addWidget(LCfg_Param(34), 2, 0);
        g->addWidget(TCfg_Param(34), 2, 1);
        g->addWidget(LCfg_Param(67), 3, 0);
        g->addWidget(CmbCfg_Param(67), 3, 1, 1, 2);
        TFailPosition = valueField(QStringLiteral("TFailPosition"));
        g->addWidget(caption(QStringLiteral(" 0% signal/signal fail position")), 4, 0);
        g->addWidget(TFailPosition, 4, 1);
        Frame0_100Position = named(new QFrame, QStringLiteral("Frame0_100Position"));
        // A plain frame inside the panel, filled with the panel's own grey so that it blends in.
        // Because it has a background of its own, this one row can be coloured apart from the rest
        // of the panel.
        setPanelBackColor(Frame0_100Position, kPanelGrey);
        {
            auto *h = new QHBoxLayout(Frame0_100Position);
            h->setContentsMargins(0, 0, 0, 0);
            T4mAPosition = valueField(QStringLiteral("T4mAPosition"));
            Image0_100Position =
                picture(QStringLiteral("Image0_100Position"), QStringLiteral(":/mainwin/pericolo.png"));
            Image0_100Position->hide();
            h->addWidget(caption(QStringLiteral(" 4mA position")));
            h->addStretch();
            h->addWidget(T4mAPosition);
            h->addWidget(Image0_100Position);
        }
        g->addWidget(Frame0_100Position, 5, 0, 1, 3);
        LbPressureFallBack = named(new QLabel(QStringLiteral("Pressure Fall Back")), QStringLiteral("LbPressureFallBack"));
        CmbPressureFallBack = named(new QComboBox, QStringLiteral("CmbPressureFallBack"));
        CmbPressureFallBack->setMinimumWidth(200);
        g->addWidget(LbPressureFallBack, 6, 0);
        g->addWidget(CmbPressureFallBack, 6, 1, 1, 2);
        g->setColumnStretch(3, 1);
    }
    right->addWidget(ShapeCfg3);

    // Digital inputs and outputs (warning limits on other families).
    FrameDigitalIO = named(new QFrame, QStringLiteral("FrameDigitalIO"));
    // The frame shape, the grey and the margins repeat by hand what panel() does, here and in
    // FrameDPCalibData. A change to the look of the panels has to be made in these places too.
    FrameDigitalIO->setFrameShape(QFrame::StyledPanel);
    setPanelBackColor(FrameDigitalIO, kPanelGrey);
    {
        auto *v = new QVBoxLayout(FrameDigitalIO);
        v->setContentsMargins(8, 6, 8, 8);
        LbDigital = named(title(QStringLiteral("DIGITAL INPUTS / OUTPUTS")), QStringLiteral("LbDigital"));
        v->addWidget(LbDigital);
        auto *dg = new QGridLayout;
        // These arrays start at 1, to match the numbers of the digital inputs and outputs; there
        // is no element 0. Lamp 1 stands beside list 70, and lamp 2 beside list 71.
        for (int i = 1; i <= 2; ++i) {
            ShDigIn.add(i, named(new ShapeLamp, arrayElementName(QStringLiteral("ShDigIn"), i)));
            ShDigOut.add(i, named(new ShapeLamp, arrayElementName(QStringLiteral("ShDigOut"), i)));
        }
        dg->addWidget(LCfg_Param(70), 0, 0);
        dg->addWidget(CmbCfg_Param(70), 0, 1);
        dg->addWidget(ShDigIn(1), 0, 2);
        dg->addWidget(LCfg_Param(71), 1, 0);
        dg->addWidget(CmbCfg_Param(71), 1, 1);
        dg->addWidget(ShDigIn(2), 1, 2);
        LCfg_Param_68_69 = named(new QLabel(QStringLiteral(" Digital Outputs 1-2")), QStringLiteral("LCfg_Param_68_69"));
        dg->addWidget(LCfg_Param_68_69, 2, 0);
        auto *outs = new QHBoxLayout;
        CmdDigitalOutputs = named(new QPushButton(QStringLiteral("Configuration")), QStringLiteral("CmdDigitalOutputs"));
        outs->addWidget(CmdDigitalOutputs);
        outs->addStretch();
        dg->addLayout(outs, 2, 1);
        auto *lamps = new QHBoxLayout;
        lamps->addWidget(ShDigOut(1));
        lamps->addWidget(ShDigOut(2));
        dg->addLayout(lamps, 2, 2);
        dg->setColumnStretch(3, 1);
        v->addLayout(dg);
    }
    right->addWidget(FrameDigitalIO);
    right->addStretch();
    return page;
}

QWidget *frmMain::buildPositionSensor()
{
    // The sensor bar spans the raw range 0..4095; the limit markers sit just
    // under it and the valid-range bands on its top edge. They are placed by
    // coordinates, so the bar lives in a box without a layout.
    auto *box = new QWidget;
    // The box must hold the markers at both ends of the bar. They are 11 pixels wide and centred
    // on the ends, so they reach from 5 to 428, and they end at height 28, inside 436 by 34.
    box->setFixedSize(436, 34);
    PicturePosADC = named(new QLabel(box), QStringLiteral("PicturePosADC"));
    PicturePosADC->setGeometry(10, 4, 412, 14);
    PicturePosADC->setFrameShape(QFrame::Box);
    PicturePosADC->setStyleSheet(QStringLiteral("background-color: white;"));
    const double w = PicturePosADC->width();
    for (int i = 0; i < 2; ++i) {
        // Created after the bar under the same parent, so Qt stacks the band above it and the bar
        // does not hide it.
        auto *band = named(new QLabel(box), arrayElementName(QStringLiteral("PictureValidLimitPosADC"), i));
        band->setStyleSheet(QStringLiteral("background-color: rgb(120, 200, 120);"));
        // Converts a raw reading to pixels on the bar, which is 412 wide. Raw 100 gives 10.06, so
        // the left band is 10 pixels wide; raw 4000 gives 402.44, so the right band starts 402
        // pixels in and is 9 wide. The qMax calls keep a band at least one pixel wide if the bar
        // is ever made narrower.
        const double x = (i == 0 ? 100.0 : 4000.0) * w / 4095.0;
        if (i == 0)
            band->setGeometry(PicturePosADC->x(), PicturePosADC->y(), qMax(1, int(x)), 5);
        else
            band->setGeometry(PicturePosADC->x() + int(x), PicturePosADC->y(), qMax(1, int(w - x)), 5);
        PictureValidLimitPosADC.add(i, band);
    }
    for (int i = 0; i < 2; ++i) {
        auto *marker = named(new QLabel(box), arrayElementName(QStringLiteral("PictureLimitPosADC"), i));
        marker->setPixmap(QPixmap(QStringLiteral(":/mainwin/limit_marker.png")));
        marker->resize(11, 10);
        const double x = (i == 0 ? 0.0 : 4095.0) * w / 4095.0;
        // Subtracting half the width (11 / 2 = 5) centres the marker on its value. The left one
        // starts at 10 + 0 - 5 = 5 and the right one at 10 + 412 - 5 = 417, both directly below
        // the bar at height 18. Code that moves a marker later needs the same offset.
        marker->move(PicturePosADC->x() + int(x) - marker->width() / 2, PicturePosADC->y() + PicturePosADC->height());
        PictureLimitPosADC.add(i, marker);
    }
    return box;
}

QWidget *frmMain::buildCalibrationPage()
{
    auto *page = new QWidget;
    auto *cols = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    cols->addLayout(left, 1);
    cols->addLayout(right, 1);
    QGridLayout *g = nullptr;

    // All five buttons are made first because they are spread over several panels: 1 starts the
    // system calibration, 2 the loop current, 3 the pressure sensors, and 4 and 5 save the two
    // analog output limits. The index tells the buttons apart, since 2 and 3 share one text and 4
    // and 5 another.
    for (int i = 1; i <= 5; ++i) {
        const QString text = i == 1 ? QStringLiteral("Start System Calibration")
                             : i <= 3 ? QStringLiteral("Start Calibration")
                                      : QStringLiteral("Save");
        CmdCalib.add(i, named(new QPushButton(text), arrayElementName(QStringLiteral("CmdCalib"), i)));
    }

    // Calibration commands.
    ShapeCalibrationCfg = panel(QStringLiteral("ShapeCalibrationCfg"), title(QStringLiteral("CALIBRATION")), g);
    {
        g->addWidget(caption(QStringLiteral("System calibration (set-up wizard)")), 0, 0);
        g->addWidget(CmdCalib(1), 0, 2);
        CmbLCLimsCalib = named(new QComboBox, QStringLiteral("CmbLCLimsCalib"));
        CmbLCLimsCalib->setMinimumWidth(200);
        g->addWidget(caption(QStringLiteral("Loop current")), 1, 0);
        g->addWidget(CmbLCLimsCalib, 1, 1);
        g->addWidget(CmdCalib(2), 1, 2);
        CmdRestore = named(new QPushButton(QStringLiteral("Start Restore")), QStringLiteral("CmdRestore"));
        g->addWidget(caption(QStringLiteral("Restore factory settings")), 2, 0);
        g->addWidget(CmdRestore, 2, 2);
        CmdCalibration = named(new QPushButton(QStringLiteral("Sensor Caibration")), QStringLiteral("CmdCalibration"));
        CmdCalibration->setIcon(QIcon(QStringLiteral(":/mainwin/calib.png")));
        g->addWidget(caption(QStringLiteral("Sensor calibration window")), 3, 0);
        g->addWidget(CmdCalibration, 3, 2);
        g->setColumnStretch(3, 1);
    }
    left->addWidget(ShapeCalibrationCfg);

    // The title is kept as a named member, unlike most panel titles, so its text can be reached
    // later. It must exist before panel() is called, which places it above the grid.
    LabelPressSensCalib = named(title(QStringLiteral("PRESSURE SENSORS CALIBRATION")), QStringLiteral("LabelPressSensCalib"));
    ShapePressSensCalib = panel(QStringLiteral("ShapePressSensCalib"), LabelPressSensCalib, g);
    {
        CmbPressSensCalib = named(new QComboBox, QStringLiteral("CmbPressSensCalib"));
        CmbPressSensCalib->setMinimumWidth(260);
        g->addWidget(CmbPressSensCalib, 0, 0);
        g->addWidget(CmdCalib(3), 0, 1);
        g->setColumnStretch(2, 1);
    }
    left->addWidget(ShapePressSensCalib);

    ShapeCalibrationParams =
        panel(QStringLiteral("ShapeCalibrationParams"), title(QStringLiteral("CALIBRATION STATE")), g);
    {
        int r = 0;
        // Parameter 38 is left out of this run: the set-point has its place on the status page.
        // After the loop, r is 3, the row of the friction value.
        for (int i : {36, 37, 39}) {
            g->addWidget(LCfg_Param(i), r, 0);
            g->addWidget(TCfg_Param(i), r, 1);
            ++r;
        }
        // Shown as the device reports it; the user does not edit it.
        txtAttrito = valueField(QStringLiteral("txtAttrito"));
        txtAttrito->setReadOnly(true);
        g->addWidget(caption(QStringLiteral(" Friction")), r, 0);
        g->addWidget(txtAttrito, r, 1);
        ++r;
        g->setColumnStretch(2, 1);
    }
    left->addWidget(ShapeCalibrationParams);

    ShapeAnaOutCalib = panel(QStringLiteral("ShapeAnaOutCalib"), title(QStringLiteral("ANALOG OUTPUT")), g);
    {
        g->addWidget(LCfg_Param(75), 0, 0);
        g->addWidget(TCfg_Param(75), 0, 1);
        g->addWidget(CmdCalib(4), 0, 2);
        g->addWidget(LCfg_Param(76), 1, 0);
        g->addWidget(TCfg_Param(76), 1, 1);
        g->addWidget(CmdCalib(5), 1, 2);
        g->setColumnStretch(3, 1);
    }
    left->addWidget(ShapeAnaOutCalib);
    left->addStretch();

    // Position sensor.
    ShapePosSensor = panel(QStringLiteral("ShapePosSensor"), title(QStringLiteral("POSITION SENSOR")), g);
    {
        for (int r = 0; r < 3; ++r) {
            // The rows show the lower limit, the upper limit and the current reading, whose
            // indices 7, 8 and 35 are not consecutive.
            const int i = r == 0 ? 7 : r == 1 ? 8 : 35;
            g->addWidget(LCfg_Param(i), r, 0);
            g->addWidget(TCfg_Param(i), r, 1);
        }
        SliderPosADC = named(new QSlider(Qt::Horizontal), QStringLiteral("SliderPosADC"));
        // The slider covers the same raw range, 0 to 4095, as the sensor bar placed under it, and
        // its width equals that of the bar's box. Changing the range or the width of one means
        // changing the other.
        SliderPosADC->setRange(0, 4095);
        SliderPosADC->setValue(0);
        SliderPosADC->setTickPosition(QSlider::TicksBelow);
        SliderPosADC->setTickInterval(128);
        SliderPosADC->setFixedWidth(436);
        g->addWidget(SliderPosADC, 3, 0, 1, 3);
        g->addWidget(buildPositionSensor(), 4, 0, 1, 3);
        CmdPosSensorAdjust =
            named(new QPushButton(QStringLiteral("Position Sensor Adjustment")), QStringLiteral("CmdPosSensorAdjust"));
        g->addWidget(CmdPosSensorAdjust, 5, 0);
        g->setColumnStretch(3, 1);
    }
    right->addWidget(ShapePosSensor);

    // Differential-pressure offset map.
    FrameDPCalibData = named(new QFrame, QStringLiteral("FrameDPCalibData"));
    FrameDPCalibData->setFrameShape(QFrame::StyledPanel);
    setPanelBackColor(FrameDPCalibData, kPanelGrey);
    {
        auto *v = new QVBoxLayout(FrameDPCalibData);
        v->setContentsMargins(8, 6, 8, 8);
        LbDpOffset = named(title(QStringLiteral(" DP OFFSET MAP")), QStringLiteral("LbDpOffset"));
        v->addWidget(LbDpOffset);
        auto *dg = new QGridLayout;
        for (int i = 9; i <= 17; ++i) {
            // Fills the map column by column, three points in each, with a label and a field side
            // by side. Index 13 gives k = 4, so it lands in row 1 with the label in column 2 and
            // the field in column 3; index 17 gives k = 8, row 2, columns 4 and 5.
            const int k = i - 9;
            dg->addWidget(LCfg_Param(i), k % 3, (k / 3) * 2);
            dg->addWidget(TCfg_Param(i), k % 3, (k / 3) * 2 + 1);
        }
        dg->setColumnStretch(6, 1);
        v->addLayout(dg);
        CmdDPOffsetMap = named(new QPushButton(QStringLiteral("Set DP 01-08 = DP 00")), QStringLiteral("CmdDPOffsetMap"));
        auto *h = new QHBoxLayout;
        h->addWidget(CmdDPOffsetMap);
        h->addStretch();
        v->addLayout(h);
    }
    right->addWidget(FrameDPCalibData);
    right->addStretch();
    return page;
}

QWidget *frmMain::buildAdvancedPage()
{
    auto *page = new QWidget;
    auto *cols = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    cols->addLayout(left, 1);
    cols->addLayout(right, 1);
    QGridLayout *g = nullptr;

    LabelCfg4 = named(title(QStringLiteral("    SWITCHED CTRL FUNCTION")), QStringLiteral("LabelCfg4"));
    ShapeCfg4 = panel(QStringLiteral("ShapeCfg4"), LabelCfg4, g);
    {
        // Parameter 45 has no separate label, so its check box spans both columns and its own text
        // serves as the caption.
        g->addWidget(CckCfg_Param(45), 0, 0, 1, 2);
        g->addWidget(LCfg_Param(43), 1, 0);
        g->addWidget(TCfg_Param(43), 1, 1);
        g->addWidget(LCfg_Param(44), 2, 0);
        g->addWidget(TCfg_Param(44), 2, 1);
        g->setColumnStretch(2, 1);
    }
    left->addWidget(ShapeCfg4);

    auto *special = new QGroupBox(QStringLiteral("CONTROL OPTIONS"));
    {
        auto *sg = new QGridLayout(special);
        sg->addWidget(LCfg_Param(94), 0, 0);
        sg->addWidget(TCfg_Param(94), 0, 1);
        // The label array has no entries 91 and 95, so the check boxes of these two parameters get
        // labels held in members of their own.
        LabelSpoolOscill =
            named(new QLabel(QStringLiteral(" Spool oscillation detection")), QStringLiteral("LabelSpoolOscill"));
        sg->addWidget(LabelSpoolOscill, 1, 0);
        sg->addWidget(CckCfg_Param(91), 1, 1);
        LbDynOffMapBit = named(new QLabel(QStringLiteral(" Dynamic offset map bit")), QStringLiteral("LbDynOffMapBit"));
        sg->addWidget(LbDynOffMapBit, 2, 0);
        sg->addWidget(CckCfg_Param(95), 2, 1);
        sg->setColumnStretch(2, 1);
    }
    left->addWidget(special);
    left->addStretch();

    LabelUnivReq = named(title(QStringLiteral("UNIVERSAL REQUEST")), QStringLiteral("LabelUnivReq"));
    ShapeUnivReq = panel(QStringLiteral("ShapeUnivReq"), LabelUnivReq, g);
    {
        g->addWidget(LCfg_Param(50), 0, 0);
        g->addWidget(TCfg_Param(50), 0, 1);
        // The index does not follow the position on screen: 0 aborts and 1 refreshes, but Refresh
        // is placed to the left of Abort.
        CmdREQ110.add(0, named(new QPushButton(QStringLiteral("Abort REQ110")), arrayElementName(QStringLiteral("CmdREQ110"), 0)));
        CmdREQ110.add(1, named(new QPushButton(QStringLiteral("Refresh")), arrayElementName(QStringLiteral("CmdREQ110"), 1)));
        g->addWidget(CmdREQ110(1), 0, 2);
        g->addWidget(CmdREQ110(0), 0, 3);
        g->setColumnStretch(4, 1);
    }
    right->addWidget(ShapeUnivReq);

    auto *words = new QGroupBox(QStringLiteral("STATUS WORDS"));
    {
        auto *wg = new QGridLayout(words);
        for (int i = 86; i <= 89; ++i) {
            // Subtracting 86 turns the index into the grid row, so 86 (ST0) is in row 0 and 89
            // (ST3) in row 3.
            wg->addWidget(LCfg_Param(i), i - 86, 0);
            wg->addWidget(TCfg_Param(i), i - 86, 1);
        }
        wg->setColumnStretch(2, 1);
    }
    right->addWidget(words);
    right->addStretch();
    return page;
}

QWidget *frmMain::buildHartPage()
{
    auto *page = new QWidget;
    auto *cols = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    cols->addLayout(left, 1);
    cols->addLayout(right, 1);

    auto *identity = new QGroupBox(QStringLiteral("HART IDENTITY"));
    {
        auto *g = new QGridLayout(identity);
        txtHARTMessage = valueField(QStringLiteral("txtHARTMessage"), 300);
        txtHARTTag = valueField(QStringLiteral("txtHARTTag"), 110);
        txtHARTDesc = valueField(QStringLiteral("txtHARTDesc"), 180);
        txtHARTDate = valueField(QStringLiteral("txtHARTDate"), 110);
        // The table pairs each caption with its field, and its order is the order on screen. The
        // fields must be created above it, because it copies their pointers.
        const std::pair<const char *, QLineEdit *> rows[] = {
            {"Message", txtHARTMessage}, {"Tag", txtHARTTag}, {"Descriptor", txtHARTDesc}, {"Date", txtHARTDate}};
        int r = 0;
        for (const auto &[text, e] : rows) {
            g->addWidget(caption(QString::fromLatin1(text)), r, 0);
            g->addWidget(e, r, 1);
            ++r;
        }
        // The loop has left r at 4, so the device ID follows directly below the four fields, even
        // if the table gets another entry.
        g->addWidget(LCfg_Param(49), r, 0);
        g->addWidget(TCfg_Param(49), r, 1);
        g->setColumnStretch(2, 1);
    }
    left->addWidget(identity);

    auto *link = new QGroupBox(QStringLiteral("ADDRESS AND LINK"));
    {
        auto *g = new QGridLayout(link);
        lblPollingAddress = named(new QLabel(QStringLiteral(" Polling Address")), QStringLiteral("lblPollingAddress"));
        txtPollingAddress = valueField(QStringLiteral("txtPollingAddress"), 50);
        CmdPoll = named(new QPushButton(QStringLiteral("Poll Device")), QStringLiteral("CmdPoll"));
        g->addWidget(lblPollingAddress, 0, 0);
        g->addWidget(txtPollingAddress, 0, 1);
        g->addWidget(CmdPoll, 0, 2);
        txtLongAddress = valueField(QStringLiteral("txtLongAddress"), 160);
        g->addWidget(caption(QStringLiteral(" Long Frame Address")), 1, 0);
        // Spans the address and button columns, so this wider field does not stretch the column of
        // the short polling address above it.
        g->addWidget(txtLongAddress, 1, 1, 1, 2);
        CmbHARTMode = named(new QComboBox, QStringLiteral("CmbHARTMode"));
        CmbHARTMode->setMinimumWidth(230);
        g->addWidget(caption(QStringLiteral(" Send/Receive Mode")), 2, 0);
        g->addWidget(CmbHARTMode, 2, 1, 1, 2);
        g->setColumnStretch(3, 1);
    }
    left->addWidget(link);
    left->addStretch();

    auto *clock = new QGroupBox(QStringLiteral("DEVICE CLOCK"));
    {
        auto *g = new QGridLayout(clock);
        TxtDate = valueField(QStringLiteral("TxtDate"), 110);
        txtTime = valueField(QStringLiteral("txtTime"), 110);
        CmdSendDate = named(new QPushButton(QStringLiteral("Synchronize")), QStringLiteral("CmdSendDate"));
        g->addWidget(caption(QStringLiteral("Date")), 0, 0);
        g->addWidget(TxtDate, 0, 1);
        g->addWidget(caption(QStringLiteral("Time")), 1, 0);
        g->addWidget(txtTime, 1, 1);
        g->addWidget(CmdSendDate, 0, 2);
        g->setColumnStretch(3, 1);
    }
    right->addWidget(clock);
    // Only a device with a clock shows it: the box stays hidden until the
    // device answers the clock read.
    clock->setObjectName(QStringLiteral("FraClock"));
    // The box is held by a local pointer only, so the object name set just above is the way to
    // find it again. Hiding the box takes its fields and the Synchronize button out of sight with
    // it.
    clock->setVisible(false);

    auto *last = new QGroupBox(QStringLiteral("LAST EXCHANGE"));
    {
        auto *g = new QGridLayout(last);
        txtComando = valueField(QStringLiteral("txtComando"), 50);
        txtResponseCode = valueField(QStringLiteral("txtResponseCode"), 50);
        txtDeviceStatus = valueField(QStringLiteral("txtDeviceStatus"), 50);
        txtErrorCode = valueField(QStringLiteral("txtErrorCode"), 50);
        const std::pair<const char *, QLineEdit *> rows[] = {{"Command", txtComando},
                                                             {"Response Code", txtResponseCode},
                                                             {"Device Status", txtDeviceStatus},
                                                             {"Error Code", txtErrorCode}};
        int r = 0;
        for (const auto &[text, e] : rows) {
            g->addWidget(caption(QString::fromLatin1(text)), r, 0);
            g->addWidget(e, r, 1);
            ++r;
        }
        lblDebugBuf = named(new QLabel, QStringLiteral("lblDebugBuf"));
        // The text may be long; wrapping lets the label grow downwards instead of widening the
        // page.
        lblDebugBuf->setWordWrap(true);
        g->addWidget(lblDebugBuf, r, 0, 1, 3);
        g->setColumnStretch(2, 1);
    }
    right->addWidget(last);
    right->addStretch();
    return page;
}

QWidget *frmMain::buildButtonBar()
{
    auto *bar = new QWidget;
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    // Creates a button and appends it to the bar in one step, so the order of the calls is the
    // order from left to right.
    auto button = [&](QPushButton *&b, const char *name, const QString &text) {
        b = named(new QPushButton(text), QString::fromLatin1(name));
        h->addWidget(b);
    };
    button(CmdRefresh, "CmdRefresh", QStringLiteral("Main Vars Refresh"));
    button(CmdDownload, "CmdDownload", QStringLiteral("Download"));
    // This button carries just a picture, so its text is empty and the tool tip names it.
    button(CmdLogin, "CmdLogin", QString());
    CmdLogin->setIcon(QIcon(QStringLiteral(":/mainwin/login.png")));
    CmdLogin->setToolTip(QStringLiteral("Login"));
    button(CmdGraph, "CmdGraph", QStringLiteral("Graph"));
    button(CmdHistory, "CmdHistory", QStringLiteral("History"));
    CmdHistory->hide();
    button(CmdStepTest, "CmdStepTest", QStringLiteral("Step Response Test"));
    button(CmdVS, "CmdVS", QStringLiteral("Valve Signature Test"));
    button(CmdTestFreq, "CmdTestFreq", QStringLiteral("Frequency Response Test"));
    button(cmdRemoteEvents, "cmdRemoteEvents", QStringLiteral("Events"));
    button(CmdDynVar, "CmdDynVar", QStringLiteral("Dynamic Var."));
    // What is added after this stretch moves to the right edge: the two log buttons, hidden at
    // first, and the event-log button.
    h->addStretch();
    button(CmdShowLog, "CmdShowLog", QStringLiteral("NM Log"));
    button(CmdDebugHart, "CmdDebugHart", QStringLiteral("Hart Dbg"));
    CmdShowLog->hide();
    CmdDebugHart->hide();

    CmdDiag = named(new QPushButton(bar), QStringLiteral("CmdDiag"));
    CmdDiag->setToolTip(QStringLiteral("Event Log"));
    const char *diagPictures[2] = {":/mainwin/diag_normal.png", ":/mainwin/diag_alert.png"};
    for (int i = 0; i < 2; ++i) {
        // These labels are a store for the two button pictures, 0 normal and 1 alert, and are not
        // meant to be seen. No layout takes them, so the parent is set by hand to give them an
        // owner, and hide keeps them invisible when the bar is shown.
        auto *img = picture(arrayElementName(QStringLiteral("ImgCmdDiag"), i), QString::fromLatin1(diagPictures[i]));
        img->setParent(bar);
        img->hide();
        ImgCmdDiag.add(i, img);
    }
    // Takes the normal picture from the store, so the loop above must have run first. Switching to
    // the alert picture works the same way with index 1.
    CmdDiag->setIcon(QIcon(ImgCmdDiag(0)->pixmap()));
    CmdDiag->setIconSize(QSize(20, 20));
    h->addWidget(CmdDiag);
    return bar;
}
