// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/analytics/visual_analytics.h"

#include "app/ui/common/store_reads.h"

#include "app/core/common/logger.h"
#include "app/core/common/timestamps.h"
#include "app/ui/analytics/analytics_figures.h"
#include "app/ui/common/dialog_service.h"
#include "app/ui/common/store_reads.h"

#ifdef ORDIVANE_WITH_CHARTS
#include "app/ui/analytics/analytics_charts.h"
#endif

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <chrono>
#include <stdexcept>

namespace ordivane::ui {

namespace {

// Builds a dashboard page and keeps its figures current with statistics read from the store. The
// constructor assembles the page, asks for the first figures and starts a repeating timer; the
// timer, the range box and the Refresh button all lead to update_charts(). It hands the read to
// reads_, and show_figures() cuts the answer to the range, sums it per category and fills the
// cards, then the charts or the text. An export also goes through reads_ but ends in
// write_export(). Both kinds of read are counted in pending_, which settled() lowers before it
// emits refreshed().
constexpr int refresh_interval_ms = 30000;

QFont ui_font(int point_size, bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}

QFont emoji_font(int point_size) {
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI Emoji"), QStringLiteral("Noto Color Emoji")});
    font.setPointSize(point_size);
    return font;
}

// The style strings passed in set colours, borders and padding but no font properties; a font in a
// style sheet would override the one set here.
QLabel* make_label(const QString& text, const QFont& font, const QString& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setStyleSheet(style);
    return label;
}

// Without a time zone argument fromMSecsSinceEpoch gives local time, so the day taken from it is
// the user's day and can differ from the UTC date.
QDateTime local_time(std::chrono::system_clock::time_point when) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms);
}

} // namespace

QDate first_recorded_day(const FirstActivity& first) {
    const QDate operation = parse_iso_timestamp(first.first_operation).date();
    const QDate statistics = QDate::fromString(first.first_statistics_date, Qt::ISODate);
    // An invalid QDate sorts before every valid one, so std::min alone would return the missing
    // day. Each missing side therefore yields the other, and when both are missing the returned
    // date is invalid too.
    if (!operation.isValid())
        return statistics;
    if (!statistics.isValid())
        return operation;
    return std::min(operation, statistics);
}

namespace {

// Shared by the chart groups and the text fallback. The title is drawn in the margin, so
// margin-top has to leave room for it.
const QString group_box_style = QStringLiteral(
    "QGroupBox { background-color: #2d2d2d; border: 1px solid #3d3d3d; border-radius: 10px;"
    " padding: 20px; margin-top: 15px; color: white; font-weight: bold; font-size: 13px; }"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 20px; padding: 0 5px; }");

} // namespace

// --- StatCard -------------------------------------------------------------------------------

StatCard::StatCard(const QString& icon, const QString& title, const QString& value, const QString& color,
                   QWidget* parent)
    : QFrame(parent), color_(color) {
    // The style sheet below selects by this name. QLabel is itself a QFrame, so a plain QFrame
    // rule would also give the labels the card's background and accent border. Renaming the card
    // means changing the selectors as well.
    setObjectName(QStringLiteral("stat_card"));
    setFrameShape(QFrame::StyledPanel);
    // No fixed minimum: the layout then gives the card at least what its icon and value need.
    setMaximumHeight(130);
    setStyleSheet(QStringLiteral("QFrame#stat_card { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                 " stop:0 #2d2d2d, stop:1 #1e1e1e); border-left: 4px solid %1;"
                                 " border-radius: 8px; padding: 15px; }"
                                 "QFrame#stat_card:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                 " stop:0 #353535, stop:1 #262626); }"
                                 "QLabel { background: transparent; }")
                      .arg(color));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 12, 15, 12);
    layout->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(make_label(icon, emoji_font(28), QString(), this));
    top->addStretch();
    value_label_ = make_label(value, ui_font(24, true), QStringLiteral("color: %1;").arg(color), this);
    value_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(value_label_);
    layout->addLayout(top);
    layout->addWidget(make_label(title, ui_font(11), QStringLiteral("color: #999999;"), this));
}

void StatCard::update_value(const QString& text) {
    value_label_->setText(text);
}

// --- VisualAnalytics ------------------------------------------------------------------------

VisualAnalytics::VisualAnalytics(StoreService& store, StoreReads& reads, DialogService& dialogs, QWidget* parent,
                                 const Clock& clock)
    : QWidget(parent), store_(store), reads_(reads), dialogs_(dialogs), clock_(clock) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Below the cards' combined width (the window's minimum size) the content scrolls sideways
    // instead of cutting off the last card and the toolbar's buttons.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea { background-color: #1e1e1e; border: none; }"
                       "QScrollArea > QWidget > QWidget#analytics_content { background-color: #1e1e1e; }"
                       "QScrollBar:vertical { background: #2d2d2d; width: 12px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: #555555; min-height: 20px; border-radius: 6px; }"
                       "QScrollBar::handle:vertical:hover { background: #666666; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
                       "QScrollBar:horizontal { background: #2d2d2d; height: 12px; margin: 0; }"
                       "QScrollBar::handle:horizontal { background: #555555; min-width: 20px; border-radius: 6px; }"
                       "QScrollBar::handle:horizontal:hover { background: #666666; }"
                       "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
                       "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }"));
    outer->addWidget(scroll);

    // Has no parent until setWidget() hands it to the scroll area. The create_ methods return
    // parentless widgets too, and content takes them over as they are added to its layout.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("analytics_content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    // The order is the order on the page, and all four must run before update_charts():
    // create_controls() makes the range box and summary label it needs, create_kpi_cards() the
    // cards and create_charts_section() the charts or the text view.
    column->addWidget(create_header());
    column->addWidget(create_controls());
    column->addWidget(create_kpi_cards());
    column->addWidget(create_charts_section(), 1);
    scroll->setWidget(content);

    // Asks for figures at once; the timer fires for the first time only after a full interval.
    update_charts();
    timer_ = new QTimer(this);
    timer_->setInterval(refresh_interval_ms);
    // update_charts() does not check for a read still under way, so a slow answer and the next
    // tick can overlap; pending_ counts both.
    connect(timer_, &QTimer::timeout, this, &VisualAnalytics::update_charts);
    timer_->start();
}

VisualAnalytics::~VisualAnalytics() = default;

QWidget* VisualAnalytics::create_header() {
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("analytics_header"));
    header->setMinimumHeight(120);
    header->setMaximumHeight(140);
    header->setStyleSheet(QStringLiteral(
        "QFrame#analytics_header { border-radius: 12px; background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
        " stop:0 #0078d7, stop:0.5 #0086e8, stop:1 #00a2e8); }"
        "QLabel { background: transparent; }"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(30, 20, 30, 20);
    row->addWidget(make_label(QStringLiteral("📊"), emoji_font(32), QStringLiteral("color: white;"), header));
    auto* titles = new QVBoxLayout;
    titles->addWidget(
        make_label(tr("Visual Analytics Dashboard"), ui_font(24, true), QStringLiteral("color: white;"), header));
    titles->addWidget(make_label(tr("Real-time insights and performance metrics"), ui_font(12),
                                 QStringLiteral("color: rgba(255, 255, 255, 230);"), header));
    row->addLayout(titles);
    row->addStretch();
    QLabel* badge = make_label(tr("● LIVE"), ui_font(11, true),
                               QStringLiteral("color: #00ff00; background: rgba(0, 0, 0, 64);"
                                              " border: 2px solid rgba(0, 255, 0, 77); border-radius: 15px;"
                                              " padding: 8px 16px;"),
                               header);
    badge->setMinimumHeight(35);
    badge->setAlignment(Qt::AlignCenter);
    // Holds the badge at its size hint, so the header's variable height does not stretch the
    // rounded frame.
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    return header;
}

QWidget* VisualAnalytics::create_controls() {
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("analytics_controls"));
    // Export and Refresh are coloured by object name, so the names given to the buttons below must
    // match these selectors.
    frame->setStyleSheet(QStringLiteral(
        "QFrame#analytics_controls { background-color: #2d2d2d; border: 1px solid #3d3d3d; border-radius: 10px; }"
        "QLabel { background: transparent; }"
        "QComboBox { background-color: #1e1e1e; color: white; border: 2px solid #555555; border-radius: 6px;"
        " padding: 6px 10px; }"
        "QComboBox:hover { border-color: #0078d7; }"
        "QComboBox QAbstractItemView { background-color: #2d2d2d; color: white;"
        " selection-background-color: #0078d7; border: 1px solid #3d3d3d; }"
        "QPushButton { color: white; font-weight: bold; border: none; border-radius: 6px; padding: 8px 20px; }"
        "QPushButton#export_button { background-color: #7fba00; }"
        "QPushButton#export_button:hover { background-color: #6da000; }"
        "QPushButton#export_button:pressed { background-color: #5a8a00; }"
        "QPushButton#refresh_button { background-color: #0078d7; }"
        "QPushButton#refresh_button:hover { background-color: #006cc1; }"
        "QPushButton#refresh_button:pressed { background-color: #005a9e; }"));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(15, 15, 15, 15);
    row->setSpacing(15);
    row->addWidget(make_label(QStringLiteral("📅"), emoji_font(16), QString(), frame));
    row->addWidget(make_label(tr("Time Range:"), ui_font(11, true), QStringLiteral("color: white;"), frame));

    time_range_ = new QComboBox(frame);
    // One entry per range in the list's own order: selected_days() looks up time_ranges() with the
    // combo box index, so sorting or skipping entries here would pair labels with the wrong day
    // counts.
    for (const TimeRange& range : time_ranges())
        time_range_->addItem(range.label, range.days);
    time_range_->setMinimumWidth(160);
    // Selected before the change signal is connected, so it does not trigger a refresh.
    time_range_->setCurrentIndex(initial_time_range_index);
    connect(time_range_, &QComboBox::currentIndexChanged, this, &VisualAnalytics::update_charts);
    row->addWidget(time_range_);

    row->addStretch();
    summary_label_ = make_label(tr("Loading..."), ui_font(11, true), QStringLiteral("color: #aaaaaa;"), frame);
    row->addWidget(summary_label_);
    row->addStretch();

    auto* export_button = new QPushButton(tr("📤 Export"), frame);
    export_button->setObjectName(QStringLiteral("export_button"));
    export_button->setMinimumHeight(38);
    connect(export_button, &QPushButton::clicked, this, &VisualAnalytics::export_data);
    row->addWidget(export_button);
    auto* refresh_button = new QPushButton(tr("🔄 Refresh"), frame);
    refresh_button->setObjectName(QStringLiteral("refresh_button"));
    refresh_button->setMinimumHeight(38);
    connect(refresh_button, &QPushButton::clicked, this, &VisualAnalytics::update_charts);
    row->addWidget(refresh_button);
    return frame;
}

QWidget* VisualAnalytics::create_kpi_cards() {
    auto* holder = new QWidget;
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(15);
    struct CardText {
        const char16_t* icon;
        const char* title;
        const char* value;
        const char16_t* color;
    };
    // The order matters beyond the layout, because update_kpi_cards() gives the i-th text of
    // card_texts() to the i-th card. QT_TR_NOOP only marks a literal for translation; tr()
    // translates it when the card is made, and a value without a translation, such as "0", comes
    // back unchanged.
    static constexpr CardText cards[] = {
        {u"📁", QT_TR_NOOP("Total Files"), "0", u"#0078d7"},
        {u"💾", QT_TR_NOOP("Total Storage"), "0 MB", u"#7fba00"},
        {u"📊", QT_TR_NOOP("Categories"), "0", u"#ffb900"},
        {u"⚡", QT_TR_NOOP("Processing Speed"), QT_TR_NOOP("0/day"), u"#f25022"},
    };
    int column = 0;
    for (const CardText& text : cards) {
        auto* card = new StatCard(QString::fromUtf16(text.icon), tr(text.title), tr(text.value),
                                  QString::fromUtf16(text.color), holder);
        grid->addWidget(card, 0, column++);
        stat_cards_.append(card);
    }
    return holder;
}

QWidget* VisualAnalytics::create_charts_section() {
    // Without charts this return is the whole body, since the rest is compiled out. With charts
    // the branch is discarded and stats_text_ stays null.
    if constexpr (!charts_available())
        return create_text_fallback();
#ifdef ORDIVANE_WITH_CHARTS
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(15);
    // Makes a titled box with one chart panel inside and returns the panel. Each box gets stretch
    // 1, so the three share extra height evenly.
    auto add_group = [&](const QString& title, const QString& name) {
        auto* box = new QGroupBox(title, section);
        box->setStyleSheet(group_box_style);
        auto* inner = new QVBoxLayout(box);
        auto* panel = new ChartPanel(box);
        panel->setObjectName(name);
        inner->addWidget(panel);
        column->addWidget(box, 1);
        return panel;
    };
    // The three panels are set nowhere else, and draw_charts() uses them without a null check, so
    // they have to be made before the first answer is shown.
    category_chart_ = add_group(tr("📊 Files by Category"), QStringLiteral("category_chart"));
    storage_chart_ = add_group(tr("💾 Storage Usage by Category"), QStringLiteral("storage_chart"));
    timeline_chart_ = add_group(tr("📈 Files Organized Over Time"), QStringLiteral("timeline_chart"));
    return section;
#endif
}

QWidget* VisualAnalytics::create_text_fallback() {
    auto* box = new QGroupBox(tr("📊 Statistics Overview"));
    box->setStyleSheet(group_box_style);
    auto* column = new QVBoxLayout(box);
    auto* note = new QLabel(tr("💡 <b>Qt Charts must be installed to get visual charts.</b> Install it with "
                               "<code style=\"background-color: #1e1e1e; color: #00a2e8;\">&nbsp;sudo apt-get install "
                               "qt6-charts-dev&nbsp;</code> and build with ORDIVANE_WITH_CHARTS=ON.<br><br>"
                               "Showing text-based statistics below:"),
                            box);
    note->setObjectName(QStringLiteral("charts_note"));
    note->setTextFormat(Qt::RichText);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("QLabel { color: #cccccc; background-color: rgba(0, 120, 215, 25);"
                                       " border-left: 4px solid #0078d7; border-radius: 8px; padding: 20px; }"));
    column->addWidget(note);

    stats_text_ = new QTextEdit(box);
    stats_text_->setObjectName(QStringLiteral("stats_text"));
    stats_text_->setReadOnly(true);
    QFont mono;
    mono.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    // The hint steers Qt to another fixed-width font when none of the families is found; the
    // box-drawn text lines up only with equal character widths.
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(10);
    stats_text_->setFont(mono);
    stats_text_->setMinimumHeight(400);
    // Wrapping would break the drawn rows; a line wider than the view scrolls instead.
    stats_text_->setLineWrapMode(QTextEdit::NoWrap);
    stats_text_->setStyleSheet(QStringLiteral("QTextEdit { background-color: #1e1e1e; color: #cccccc;"
                                              " border: 1px solid #3d3d3d; border-radius: 8px; padding: 15px; }"));
    column->addWidget(stats_text_, 1);
    return box;
}

int VisualAnalytics::selected_days() const {
    const int index = time_range_->currentIndex();
    // The index is -1 when nothing is selected. Throwing keeps that from reaching at(), which
    // requires a valid index, and update_charts() turns the exception into a log entry.
    if (index < 0 || index >= time_ranges().size())
        throw std::out_of_range("no time range selected");
    return time_ranges().at(index).days;
}

void VisualAnalytics::update_charts() {
    int days = 0;
    try {
        // Resolved before pending_ is raised, so the early return leaves nothing to settle.
        days = selected_days();
    } catch (const std::exception& error) {
        log_error_with_trace(fmt::format("Chart update failed: {}", error.what()), error);
        return;
    }
    // Raised before the read is handed over, so settled() finds it counted however soon the answer
    // comes.
    ++pending_;
    // The day count is captured by value, so an answer is worked out for the range it was
    // requested with, even after the selection has moved on. The read itself captures the store
    // and not the dashboard.
    reads_.run_logged(
        this, [&store = store_, days] { return store.statistics(days); },
        [this, days](const StatisticsSnapshot& snapshot) { show_figures(snapshot, days); }, "Chart update failed",
        [this] { settled(); });
}

// Serves refreshes and exports alike, so refreshed() also follows the read of an export. The count
// drops first, so a slot that asks refreshing() no longer sees this read.
void VisualAnalytics::settled() {
    --pending_;
    Q_EMIT refreshed();
}

void VisualAnalytics::show_figures(const StatisticsSnapshot& snapshot, int days) {
    try {
        const QDate today = local_time(clock_.now()).date();
        const QDate first_day = first_recorded_day(snapshot.first);
        // The snapshot holds one day more than the range: the store counts its days back from the
        // UTC date, the range from the local one.
        const QList<StatisticsRow> statistics = rows_in_range(snapshot.rows, days, today);
        const QList<CategorySummaryRow> summary = summarize(statistics);
        update_kpi_cards(summary, covered_days(days, first_day, today));
        // This is no template, so both branches are compiled in either build. That is why
        // draw_charts() exists without charts too, with an empty body, and why stats_text_ is
        // declared in both.
        if constexpr (charts_available())
            draw_charts(summary, timeline_points(statistics, days, first_day, today));
        else
            stats_text_->setPlainText(_render_text_stats(summary));
    } catch (const std::exception& error) {
        log_error_with_trace(fmt::format("Chart update failed: {}", error.what()), error);
    }
}

void VisualAnalytics::update_kpi_cards(const QList<CategorySummaryRow>& summary, int days) {
    // Every text is made before any is shown, so a failure leaves the old figures whole.
    const KpiFigures figures = compute_kpis(summary, days);
    const QString summary_line = summary_text(figures);
    const QStringList cards = card_texts(figures);
    summary_label_->setText(summary_line);
    // Cards and texts are paired by position, so on a count mismatch no card changes; the summary
    // line above is already new by then.
    if (stat_cards_.size() != cards.size())
        return;
    for (qsizetype i = 0; i < cards.size(); ++i)
        stat_cards_.at(i)->update_value(cards.at(i));
}

void VisualAnalytics::draw_charts([[maybe_unused]] const QList<CategorySummaryRow>& summary,
                                  [[maybe_unused]] const QList<TimelinePoint>& points) {
#ifdef ORDIVANE_WITH_CHARTS
    // One try covers the three charts in turn: if the second throws, the first is already
    // replaced, the third keeps its old drawing, and show_figures() sees no error.
    try {
        // Each panel gets either its chart or an empty one with a message, so a range without data
        // still replaces the drawing of the previous range.
        category_chart_->show_chart(has_category_data(summary) ? build_category_chart(pie_wedges(summary))
                                                               : build_empty_chart(category_empty_text()));
        storage_chart_->show_chart(has_storage_data(summary) ? build_storage_chart(storage_bars(summary))
                                                             : build_empty_chart(storage_empty_text()));
        timeline_chart_->show_chart(has_timeline_data(points) ? build_timeline_chart(points)
                                                              : build_empty_chart(timeline_empty_text()));
    } catch (const std::exception& error) {
        log_error_with_trace(fmt::format("Chart rendering failed: {}", error.what()), error);
    }
#endif
}

void VisualAnalytics::export_data() {
    QString file_path;
    try {
        // The quoted parts are literal text; unquoted, letters such as the s in analytics would be
        // read as format codes. At 14:07:09 the name ends in _140709.json.
        const QString proposed =
            local_time(clock_.now()).toString(QStringLiteral("'analytics_'yyyyMMdd'_'HHmmss'.json'"));
        file_path = dialogs_.get_save_file_name(this, tr("Export Analytics"), proposed, tr("JSON Files (*.json)"));
    } catch (const std::exception& error) {
        log_error_with_trace(fmt::format("Export failed: {}", error.what()), error);
        return;
    }
    // An empty path is taken as no file chosen. The return comes before pending_ is raised, so
    // nothing has to be settled.
    if (file_path.isEmpty())
        return;
    ++pending_;
    // The path is copied into the callback, because the local variable is gone once this method
    // has returned.
    reads_.run_logged(
        this, [&store = store_] { return store.export_figures(export_statistics_days); },
        [this, file_path](const StatisticsExport& figures) { write_export(file_path, figures); }, "Export failed",
        [this] { settled(); });
}

void VisualAnalytics::write_export(const QString& file_path, const StatisticsExport& figures) {
    try {
        nlohmann::ordered_json document;
        document["export_date"] = iso_timestamp(clock_.now()).toStdString();
        document["time_range"] = time_range_->currentText().toStdString();
        document["summary"] = to_json(figures.summary);
        document["statistics"] = to_json(figures.rows);
        const std::string text = document.dump(2, ' ', true);

        // QSaveFile writes to a temporary file and replaces the target only in commit(). A throw
        // before that discards the temporary file, and an existing file of that name stays as it
        // was.
        QSaveFile file(file_path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error(file.errorString().toStdString());
        // A short write ends the condition before commit() is tried; either failure throws with
        // the file's own error text.
        if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
            !file.commit())
            throw std::runtime_error(file.errorString().toStdString());

        // Reached only after commit() succeeded; a failure is logged below without a dialog.
        dialogs_.information(this, tr("Success"), tr("Data exported to:\n") + file_path);
    } catch (const std::exception& error) {
        log_error_with_trace(fmt::format("Export failed: {}", error.what()), error);
    }
}

} // namespace ordivane::ui
