#pragma once

#include "CatalogueFile.h"
#include "MDIForm1.h"
#include "TestSupport.h"
#include "window/ChildWindow.h"

#include <QAction>
#include <QApplication>
#include <QtTest>

#include <functional>
#include <memory>

// The main window with a fresh catalogue open in it, as the user has it after File > Open.
struct MainWindowFixture
{
    // `prepare` writes rows into the catalogue before it is opened.
    explicit MainWindowFixture(
        TestSupport::TempCatalogue::Content content = TestSupport::TempCatalogue::Empty,
        const std::function<void(const TestSupport::TempCatalogue&)>& prepare = {})
        : catalogue(std::make_unique<TestSupport::TempCatalogue>(content))
    {
        if (prepare)
            prepare(*catalogue);
        CatalogueFile::open(catalogue->path());
        main = std::make_unique<MDIForm1>();
        main->resize(1100, 800);
        main->show();
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main.get()))
            qWarning("the main window did not become active");
        main->catalogueOpened();
    }
    ~MainWindowFixture()
    {
        for (ChildWindow* screen : main->screens())
            screen->closeWithoutAsking();
        main.reset();
        CatalogueFile::close();
    }

    // Opens a screen through its menu entry, as the user does.
    template <typename Screen = ChildWindow> Screen* open(const QString& menuEntry, const QString& windowName)
    {
        main->menuEntry(menuEntry)->trigger();
        QApplication::processEvents();
        return qobject_cast<Screen*>(main->screen(windowName));
    }

    std::unique_ptr<TestSupport::TempCatalogue> catalogue;
    std::unique_ptr<MDIForm1> main;
};
