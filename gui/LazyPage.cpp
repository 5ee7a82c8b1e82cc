// SPDX-License-Identifier: MIT
#include "LazyPage.h"

#include <QShowEvent>
#include <QTabWidget>

namespace sitekit::gui {

LazyPage::LazyPage(QWidget* parent) : QFrame(parent)
{
}

LazyPage::~LazyPage() = default;

void LazyPage::make()
{
    if (made_)
        return;
    // Set first: what the controls' making or the made() handlers ask of the
    // page must not make it again.
    made_ = true;
    makeControls();
    if (isVisible())
        showControls();
    emit made();
}

void LazyPage::makeCurrentPages(QTabWidget& pages)
{
    connect(&pages, &QTabWidget::currentChanged, &pages, [&pages] {
        if (auto* page = qobject_cast<LazyPage*>(pages.currentWidget()))
            page->make();
    });
}

void LazyPage::showEvent(QShowEvent* event)
{
    const bool fresh = !made_;
    make();
    if (fresh)
        showControls();
    QFrame::showEvent(event);
}

// Widgets added to a page that is already shown stay hidden until shown;
// those the design hides stay hidden.
void LazyPage::showControls()
{
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!control->testAttribute(Qt::WA_WState_ExplicitShowHide))
            control->show();
}

void LazyPage::makeControls()
{
    if (maker_)
        maker_(*this);
}

} // namespace sitekit::gui
