// SPDX-License-Identifier: MIT
#pragma once
// A page of a window whose controls are made the first time it is shown or
// someone needs them, so that a start pays only for the page it shows. Both
// programs' late pages are these: the .ui files promote the page widgets to
// LazyPage (or to a LazyUiPage of the page's own .ui).

#include <QFrame>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <utility>

class QShowEvent;
class QTabWidget;

namespace sitekit::gui {

class LazyPage : public QFrame {
    Q_OBJECT
public:
    explicit LazyPage(QWidget* parent = nullptr);
    ~LazyPage() override;

    // What makes the controls, for a page that is not a LazyUiPage: it runs
    // once, when the page is first shown or made.
    void setMaker(std::function<void(LazyPage&)> maker) { maker_ = std::move(maker); }

    bool isMade() const { return made_; }
    // Makes the controls now, if they are not made yet.
    void make();

    // Makes each page of the tab widget that becomes its current page: a tab
    // counts as shown then, though it gets no show event while the window is
    // not shown yet.
    static void makeCurrentPages(QTabWidget& pages);

signals:
    // Once, right after the controls have been made and show the page's values.
    void made();

protected:
    void showEvent(QShowEvent* event) override;
    // Makes the controls; by default runs the maker.
    virtual void makeControls();

private:
    void showControls();

    std::function<void(LazyPage&)> maker_;
    bool made_ = false;
};

// A page made from the .ui class PageUi. Until it is made it keeps the Values
// it was given and hands them out as its own; once made, its controls hold
// them. The controls sit in a widget of their own that fills the page.
template <class PageUi, class Values> class LazyUiPage : public LazyPage {
public:
    using LazyPage::LazyPage;

    // Shows the values in the controls, or keeps them until there are controls.
    void setValues(const Values& values)
    {
        if (ui_)
            showValues(*ui_, values);
        else
            kept_ = values;
    }
    // Puts the page's values into `into`, leaving the rest of it alone: what
    // the controls hold, or the values kept while there are none.
    void giveValues(Values& into) const
    {
        if (ui_)
            readValues(*ui_, into);
        else
            keepValues(kept_, into);
    }

    // The controls, made now if need be.
    PageUi& controls()
    {
        make();
        return *ui_;
    }
    // The controls, or null while they are not made.
    const PageUi* madeControls() const { return ui_.get(); }

protected:
    // How the page's values show in its controls and are read from them, and
    // which of them the page keeps while it has none.
    virtual void showValues(const PageUi& ui, const Values& values) const = 0;
    virtual void readValues(const PageUi& ui, Values& into) const = 0;
    virtual void keepValues(const Values& from, Values& into) const = 0;
    // What the page's controls do among themselves, once made.
    virtual void wire(const PageUi&) {}

private:
    void makeControls() override
    {
        ui_ = std::make_unique<PageUi>();
        auto* controls = new QWidget(this);
        ui_->setupUi(controls);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(controls);
        wire(*ui_);
        showValues(*ui_, kept_);
    }

    std::unique_ptr<PageUi> ui_;
    Values kept_{};
};

} // namespace sitekit::gui
