/*
 * Tests the main window's gauge panel: the per-dial unit conversions, which quadrant of the gauge
 * a point falls in, the Change menu's per-dial submenus, and how right presses, other buttons,
 * keys and menu items open a menu, ask for a value, or recalculate the flow needle on dial 3.
 * Every test works through the fixture fx, which init rebuilds before each one. The fixture's fake
 * dialogs record each menu opened, where it opened and each input prompt, and they hand back
 * queued answers, so the tests check those records instead of real dialogs. Slots 0 to 3 are the
 * temperature, pressure, difference and flow dials, in menu order.
 */
#include "WindowFixture.h"

#include "DialUnits.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>

#include <cmath>

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name.
class GaugePanelTest : public QObject
{
    Q_OBJECT

private:
    // Holds the window, the settings store and the fake dialogs, and only init replaces the
    // window.
    WindowFixture fx;

    // Valid only while fx.window exists, which init makes sure of by calling fx.start.
    GaugePanel &panel() { return fx.window->panel(); }
    // A value the engine did not write, to tell whether a recalculation ran.
    void markFlowNeedle() { fx.setNeedle(3, -123); }

private slots:
    // The unit table by hand: one reading of each unit in the engine's unit, and the scale and
    // needle factors of a switch, each with its inverse.
    void unitTable_data()
    {
        QTest::addColumn<int>("dial");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<double>("shown");
        QTest::addColumn<double>("engine");
        QTest::addColumn<double>("first");      // the needle in the dial's first unit
        QTest::addColumn<double>("scaleFirst"); // a scale end in the dial's first unit
        QTest::newRow("DegF") << 0 << "DegF" << 55.0 << 55.0 << 55.0 << 55.0;
        // DegC: 100 is 212 for the engine and for the needle in DegF, but 230 as a scale end, so
        // scale ends convert by their own factors and not the needle's.
        QTest::newRow("DegC") << 0 << "DegC" << 100.0 << 212.0 << 212.0 << 230.0;
        QTest::newRow("PsiG") << 1 << "PsiG" << 100.0 << 100.0 << 100.0 << 100.0;
        // Kpa divides by 6.894757 for the needle (689.4757 → 100) but by 6.9 for a scale end,
        // which gives about 99.92.
        QTest::newRow("Kpa") << 1 << "Kpa" << 689.4757 << 100.0 << 100.0 << 689.4757 / 6.9;
        QTest::newRow("PsiD") << 2 << "PsiD" << 4.9 << 4.9 << 4.9 << 4.9;
        QTest::newRow("inWC") << 2 << "inWC" << 276.7991 << 10.0 << 10.0 << 276.7991 / 27.7;
        QTest::newRow("MMcF/D") << 3 << "MMcF/D" << 2.9 << 2900.0 << 2.9 << 2.9;
        // 28.3 1Km3/D is 1000 in the engine's unit, and a scale end uses a factor of 28.4, checked
        // here with 14.2 → 0.5.
        QTest::newRow("1Km3/D") << 3 << "1Km3/D" << 28.3 << 1000.0 << 28.3 / 28.31685 << 0.5;
        // Any other text reads as the dial's first unit.
        QTest::newRow("degc") << 0 << "degc" << 100.0 << 100.0 << 100.0 << 100.0;
    }
    void unitTable()
    {
        QFETCH(int, dial);
        QFETCH(QString, caption);
        QFETCH(double, shown);
        QFETCH(double, engine);
        QFETCH(double, first);
        QFETCH(double, scaleFirst);
        // The unit comes back by reference, and the last check compares addresses, so other must
        // return the very same object and not a copy.
        const DialUnits::Unit &unit = DialUnits::of(DialUnits::Dial(dial), caption);
        // QCOMPARE on doubles compares fuzzily, so a conversion and its inverse need only agree
        // within rounding, not bit for bit.
        QCOMPARE(unit.toEngine(shown), engine);
        QCOMPARE(unit.fromEngine(engine), shown);
        QCOMPARE(unit.toFirst(shown), first);
        QCOMPARE(unit.fromFirst(first), shown);
        // Every row but 1Km3/D reuses its shown reading as the scale end.
        const double end = caption == "1Km3/D" ? 14.2 : shown;
        QCOMPARE(unit.scaleToFirst(end), scaleFirst);
        QCOMPARE(unit.scaleFromFirst(scaleFirst), end);
        // other switches to the dial's other unit, and switching twice must land on the same entry
        // again.
        QCOMPARE(&DialUnits::other(DialUnits::other(unit)), &unit);
    }

    // Drops the old window, then empties the store and the fake dialogs' records before start
    // builds a new window, so no setting or queued answer from an earlier test reaches it.
    void init()
    {
        fx.window.reset();
        fx.clearStore();
        fx.dialogs = FakeDialogs();
        fx.start();
    }

    // Rows give the gauge's width and height, a point, and the slot expected, or -1 inside the
    // dead bands around the centre lines where no menu opens.
    void hitTest_data()
    {
        QTest::addColumn<float>("W");
        QTest::addColumn<float>("H");
        QTest::addColumn<float>("X");
        QTest::addColumn<float>("Y");
        QTest::addColumn<int>("slot");
        // 300 x 200: centre (150, 100), dead band 300 / 9 = 33.33 on both axes.
        QTest::newRow("bottom left") << 300.f << 200.f << 50.f << 180.f << 0;
        QTest::newRow("top left") << 300.f << 200.f << 50.f << 20.f << 1;
        QTest::newRow("top right") << 300.f << 200.f << 250.f << 20.f << 2;
        QTest::newRow("bottom right") << 300.f << 200.f << 250.f << 180.f << 3;
        QTest::newRow("top left, in the vertical band") << 300.f << 200.f << 140.f << 20.f << -1;
        QTest::newRow("left, in the horizontal band") << 300.f << 200.f << 50.f << 110.f << -1;
        QTest::newRow("centre") << 300.f << 200.f << 150.f << 100.f << -1;
        // Band edges are inclusive: a point exactly width/9 from a centre line is in the band, and
        // the point one float step further out (std::nextafter) is the first one outside.
        const float band = 300.f / 9;
        QTest::newRow("exactly on the left edge of the band")
            << 300.f << 200.f << 150.f - band << 20.f << -1;
        QTest::newRow("just left of the band")
            << 300.f << 200.f << std::nextafter(150.f - band, 0.f) << 20.f << 1;
        QTest::newRow("exactly on the lower edge of the band")
            << 300.f << 200.f << 250.f << 100.f + band << -1;
        QTest::newRow("just below the band")
            << 300.f << 200.f << 250.f << std::nextafter(100.f + band, 200.f) << 3;
        // Twice as wide as high: the horizontal band is as tall as the vertical one is wide.
        QTest::newRow("wide, inside the horizontal band") << 600.f << 300.f << 50.f << 216.f << -1;
        // 600 / 9 = 66.67 makes the horizontal band reach y = 216.67 below the centre at 150, so
        // 216 is inside and 217 below it; x 366 and 367 test the same edge at 300 + 66.67.
        QTest::newRow("wide, below the horizontal band") << 600.f << 300.f << 50.f << 217.f << 0;
        QTest::newRow("wide, inside the vertical band") << 600.f << 300.f << 366.f << 20.f << -1;
        QTest::newRow("wide, right of the vertical band") << 600.f << 300.f << 367.f << 20.f << 2;
    }
    void hitTest()
    {
        QFETCH(float, W);
        QFETCH(float, H);
        QFETCH(float, X);
        QFETCH(float, Y);
        QFETCH(int, slot);
        // menuSlotAt is called on the class with only the size and the point, so no widget state
        // takes part.
        QCOMPARE(GaugePanel::menuSlotAt(W, H, X, Y), slot);
    }

    // Rows list each slot's submenu object name and title, then its actions' object names and
    // texts, in order.
    void menusHaveTheirItems_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("Temp") << 0 << "mnuChangeTempUnit"
                              << "Change Temperature Unit"
                              << QStringList{"mnuDegF", "mnuDegC", "mnuScaleTempMin",
                                             "mnuScaleTempMax", "mnuTempNeedleValue"}
                              << QStringList{"DegF", "DegC", "Scale Min", "Scale Max",
                                             "Needle Value"};
        QTest::newRow("US") << 1 << "mnuChangePressureUnit"
                            << "Change Pressure Unit"
                            << QStringList{"mnuPsiG", "mnuKpaG", "mnuScaleUSMin", "mnuScaleUSMax",
                                           "mnuUSNeedleValue"}
                            << QStringList{"PsiG", "Kpa", "Scale Min", "Scale Max", "NeedleValue"};
        QTest::newRow("Diff") << 2 << "mnuChangeDiffUnit"
                              << "Change Difference Unit"
                              << QStringList{"mnuPsiD", "mnuinWC", "mnuScaleDiffMin",
                                             "mnuScaleDiffMax", "mnuDiffNeedleValue"}
                              << QStringList{"PsiD", "inWC", "Scale Min", "Scale Max",
                                             "Needle Value"};
        // The flow menu has more items than the other three and no needle value item, and each
        // empty pair of strings is an action with neither an object name nor text.
        QTest::newRow("Flow")
            << 3 << "mnuChangeFlowUnit"
            << "Change Flow Unit"
            << QStringList{"mnuMMcf",         "mnu1000m3", "mnuScaleFlowMin",
                           "mnuScaleFlowMax", "",          "mnuFlowFindDifferential",
                           "mnuFlowSizeBore", "",          "mnuCompareTodays",
                           "mnuGasAndMeter"}
            << QStringList{"MMcF/Day",
                           "1Km3/Day",
                           "Scale Min",
                           "Scale Max",
                           "",
                           "Find differential for flow…",
                           "Size bore for flow…",
                           "",
                           "Compare with today's method",
                           "Gas and meter…"};
    }
    void menusHaveTheirItems()
    {
        QFETCH(int, slot);
        QFETCH(QString, menu);
        QFETCH(QString, caption);
        QFETCH(QStringList, items);
        QFETCH(QStringList, captions);
        // mnuChange is found by object name anywhere in the window, so its name is part of what is
        // tested.
        auto *change = fx.window->findChild<QMenu *>("mnuChange");
        QVERIFY(change);
        QCOMPARE(change->title(), QString("Change"));
        QMenu *m = panel().gaugeMenu(slot);
        QCOMPARE(m->objectName(), menu);
        QCOMPARE(m->title(), caption);
        // The submenu sits at index slot in the Change menu, so slot numbers and menu order must
        // stay in step.
        QCOMPARE(change->actions().at(slot), m->menuAction());
        QStringList names, texts;
        for (QAction *a : m->actions()) {
            names << a->objectName();
            texts << a->text();
        }
        QCOMPARE(names, items);
        QCOMPARE(texts, captions);
    }

    void rightPressOpensTheQuadrantsMenuAndNeverRecalculates()
    {
        AGauge *g = fx.gauge();
        const float W = g->width(), H = g->height();
        // Points at 10% and 90% of each side fall in the four quadrants, and x at 45% lies in the
        // vertical band (0.5 ± 1/9 of the width), so that press opens nothing.
        const struct
        {
            float x, y;
            const char *menu;
        } presses[] = {{W * 0.1f, H * 0.9f, "mnuChangeTempUnit"},
                       {W * 0.1f, H * 0.1f, "mnuChangePressureUnit"},
                       {W * 0.9f, H * 0.1f, "mnuChangeDiffUnit"},
                       {W * 0.9f, H * 0.9f, "mnuChangeFlowUnit"},
                       {W * 0.45f, H * 0.1f, nullptr}};
        for (const auto &p : presses) {
            markFlowNeedle();
            fx.dialogs.menusOpened.clear();
            // Button 2 of the GaugeMouse signal is the right button; the real right-button press
            // below opens the same diff menu at the same point.
            emit g->GaugeMouse(2, 0, p.x, p.y);
            QCOMPARE(fx.dialogs.menusOpened, p.menu ? QStringList{p.menu} : QStringList{});
            // Dial 3 still holds the marker, so no right press recalculated, not even the one in
            // the band.
            QCOMPARE(fx.needle(3), -123.0);
        }
        // Through the control itself, as the user presses.
        QTest::mousePress(g, Qt::RightButton, {}, QPoint(int(W * 0.9f), int(H * 0.1f)));
        QCOMPARE(fx.dialogs.menusOpened.last(), QString("mnuChangeDiffUnit"));
        QTest::mouseRelease(g, Qt::RightButton, {}, QPoint(int(W * 0.9f), int(H * 0.1f)));
    }

    void otherButtonsRecalculateAnywhere()
    {
        AGauge *g = fx.gauge();
        // The centre lies in both bands, yet buttons 1 and 4 recalculate there.
        for (int button : {1, 4}) {
            markFlowNeedle();
            emit g->GaugeMouse(button, 0, g->width() / 2.f, g->height() / 2.f);
            // The expected flow comes from the readings a fresh window starts with, and the
            // tolerance is absolute.
            QVERIFY(std::abs(fx.needle(3) - 0.193904523466119) < 1e-12);
            QVERIFY(fx.dialogs.menusOpened.isEmpty());
        }
        markFlowNeedle();
        // A GaugeChange signal also recalculates; the test checks only that the flow is positive.
        emit g->GaugeChange();
        QVERIFY(fx.needle(3) > 0);
    }

    // Two keyboard ways to ask for a context menu: the menu key alone, and Shift+F10.
    void keyboardOpensTheFocusedDialsMenuAtThatDial_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("menu key") << int(Qt::Key_Menu) << 0;
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    void keyboardOpensTheFocusedDialsMenuAtThatDial()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        AGauge *g = fx.gauge();
        const char *menus[] = {"mnuChangeTempUnit", "mnuChangePressureUnit", "mnuChangeDiffUnit",
                               "mnuChangeFlowUnit"};
        QCursor::setPos(g->mapToGlobal(QPoint(5, 5))); // the pointer plays no part
        // Visiting the dials out of order shows that the menu follows the focused dial.
        for (int slot : {2, 0, 3, 1}) {
            fx.dialogs.menusOpened.clear();
            fx.dialogs.menuPositions.clear();
            // setFocusedDial returns true for each of the four slots.
            QVERIFY(g->setFocusedDial(slot));
            // X11 raises a keyboard context-menu event before the menu key's press, Windows
            // may raise one after Shift+F10: the menu still opens once.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                    g->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(g, &event);
            QTest::keyClick(g, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QApplication::sendEvent(g, &event);
            QCOMPARE(fx.dialogs.menusOpened, QStringList{menus[slot]});
            // The menu opens at the centre of the focused dial's rectangle, mapped to global
            // coordinates, and not at the pointer or at the event's (5, 5).
            QCOMPARE(fx.dialogs.menuPositions,
                     QList<QPoint>{g->mapToGlobal(g->dialRect(slot).center().toPoint())});
        }
        // F10 alone, or with Ctrl, is no menu key.
        fx.dialogs.menusOpened.clear();
        QTest::keyClick(g, Qt::Key_F10);
        // Ctrl+Shift+F10 includes Shift yet opens nothing, so F10 opens a menu only when Shift is
        // its sole modifier.
        QTest::keyClick(g, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(fx.dialogs.menusOpened.isEmpty());
        // A mouse-made context-menu event is left alone: the right-button press opened the menu.
        QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(5, 5),
                                  g->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(g, &byMouse);
        QVERIFY(fx.dialogs.menusOpened.isEmpty());
    }

    void aRightPressOpensTheMenuAtThePointer()
    {
        AGauge *g = fx.gauge();
        const QPoint pointer = g->mapToGlobal(QPoint(g->width() / 10, g->height() / 10));
        QCursor::setPos(pointer);
        emit g->GaugeMouse(2, 0, g->width() * 0.1f, g->height() * 0.1f);
        // The recorded position is the global cursor position as QCursor reports it after setPos.
        QCOMPARE(fx.dialogs.menuPositions, QList<QPoint>{QCursor::pos()});
    }

    void keyStepsRecalculateLikeADrag()
    {
        AGauge *g = fx.gauge();
        // The flow the window shows with the differential at 5.0 and at 6.0.
        const auto flowAt = [&](double differential) {
            fx.setNeedle(2, differential);
            fx.window->UpdateFlowNeedle();
            return fx.needle(3);
        };
        // flowAt leaves the differential at 6.0, so it is set back to 4.9 before the keys are
        // pressed.
        const double atFive = flowAt(5.0), atSix = flowAt(6.0);
        fx.setNeedle(2, 4.9);
        g->setFocusedDial(2);
        markFlowNeedle();
        // Up moves the differential from 4.9 to 5.0, and the flow must then equal exactly what
        // UpdateFlowNeedle gives at 5.0, so a key step runs the same recalculation.
        QTest::keyClick(g, Qt::Key_Up);
        QCOMPARE(fx.needle(2), 5.0);
        QCOMPARE(fx.needle(3), atFive);
        // The flow then matches its value at 6.0, so PageUp took the differential from 5.0 to 6.0.
        QTest::keyClick(g, Qt::Key_PageUp);
        QCOMPARE(fx.needle(3), atSix);
        // The flow dial's keys change nothing.
        g->setFocusedDial(3);
        markFlowNeedle();
        QTest::keyClick(g, Qt::Key_Up);
        QCOMPARE(fx.needle(3), -123.0);
    }

    // Rows drive a scale item of the pressure dial, whose scale starts at 0 to 200: the answer
    // typed, the default text offered, and the min and max expected afterwards.
    void scaleEntry_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::newRow("min OK") << "mnuScaleUSMin"
                                << "-20"
                                << "0" << -20.0 << 200.0;
        QTest::newRow("max OK") << "mnuScaleUSMax"
                                << "1250.5"
                                << "200" << 0.0 << 1250.5;
        // Group separators are never read: "1,250.5" is not a number.
        QTest::newRow("grouped") << "mnuScaleUSMax"
                                 << "1,250.5"
                                 << "200" << 0.0 << 200.0;
        // An empty answer, as from Cancel, leaves both ends unchanged.
        QTest::newRow("cancel") << "mnuScaleUSMax"
                                << ""
                                << "200" << 0.0 << 200.0;
        QTest::newRow("not a number") << "mnuScaleUSMin"
                                      << "ten"
                                      << "0" << 0.0 << 200.0;
        // inf is rejected like any text that does not read as a finite number.
        QTest::newRow("infinite") << "mnuScaleUSMin"
                                  << "inf"
                                  << "0" << 0.0 << 200.0;
        // A min above the max is kept as typed: min 300 with max 200.
        QTest::newRow("above the max") << "mnuScaleUSMin"
                                       << "300"
                                       << "0" << 300.0 << 200.0;
    }
    void scaleEntry()
    {
        QFETCH(QString, item);
        QFETCH(QString, answer);
        QFETCH(QString, offered);
        QFETCH(double, min);
        QFETCH(double, max);
        markFlowNeedle();
        // One queued answer, for the single prompt the item raises.
        fx.dialogs.answers = {answer};
        fx.window->findChild<QAction *>(item)->trigger();
        // Exactly one input dialog, titled Enter, whose prompt names Min or Max by the item's
        // suffix and whose default text is the current end.
        QCOMPARE(fx.dialogs.inputs.size(), 1);
        QCOMPARE(fx.dialogs.inputs[0].title, QString("Enter"));
        QCOMPARE(fx.dialogs.inputs[0].prompt, item.endsWith("Min")
                                                  ? QString("Enter Min Scale Value")
                                                  : QString("Enter Max Scale Value"));
        QCOMPARE(fx.dialogs.inputs[0].defaultText, offered);
        QCOMPARE(fx.scale(1), std::make_pair(min, max));
        QCOMPARE(fx.needle(3), -123.0); // a scale entry does not recalculate
    }

    // Rows set a needle, trigger its needle value item and answer it; offered is the current value
    // as the prompt writes it.
    void needleEntry_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<double>("needle");
        // Whole numbers are offered with a trailing point and values below 1 without the leading
        // zero: 55 → "55.", 0.25 → ".25".
        QTest::newRow("55 offered as 55.") << 0 << 55.0 << "55."
                                           << "60" << 60.0;
        QTest::newRow("0.25 offered as .25") << 0 << 0.25 << ".25"
                                             << "" << 0.25;
        QTest::newRow("4.9") << 2 << 4.9 << "4.9"
                             << "7.5" << 7.5;
        // The offered text is rounded to three decimals, but the rejected answer x keeps the full
        // 100.12345, so the rounded text is never written back.
        QTest::newRow("rounded to three decimals") << 1 << 100.12345 << "100.123"
                                                   << "x" << 100.12345;
    }
    void needleEntry()
    {
        QFETCH(int, slot);
        QFETCH(double, start);
        QFETCH(QString, offered);
        QFETCH(QString, answer);
        QFETCH(double, needle);
        // Only the first three dials have a needle value item, so slot stays below 3.
        const char *items[] = {"mnuTempNeedleValue", "mnuUSNeedleValue", "mnuDiffNeedleValue"};
        fx.setNeedle(slot, start);
        markFlowNeedle();
        fx.dialogs.answers = {answer};
        fx.window->findChild<QAction *>(items[slot])->trigger();
        // inputs.value(0) gives a default entry when no dialog opened, so the compare fails
        // instead of reading past the end.
        QCOMPARE(fx.dialogs.inputs.value(0).prompt, QString("Enter Needle Value"));
        QCOMPARE(fx.dialogs.inputs.value(0).defaultText, offered);
        QCOMPARE(fx.needle(slot), needle);
        // Recalculated in every case, also after Cancel or a rejected text.
        QVERIFY(fx.needle(3) > 0);
    }

    // chooseItem makes the fake menu pick the differential needle item when the right press in the
    // top right quadrant opens the diff menu, and the queued 7.5 is then typed.
    void typedDifferentialMovesTheFlowNeedleAtOnce()
    {
        fx.dialogs.answers = {"7.5"};
        fx.dialogs.chooseItem = "mnuDiffNeedleValue";
        AGauge *g = fx.gauge();
        emit g->GaugeMouse(2, 0, g->width() * 0.9f, g->height() * 0.1f);
        // The flow is checked right after the signal, so the typed differential recalculates
        // without another event.
        QVERIFY(std::abs(fx.needle(3) - 0.2381403184391083) < 1e-12);
    }

    // Rows switch a dial to its second unit and back; min, max and needle are expected in the new
    // unit.
    void unitSwitchingThereAndBack_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("back");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("needle");
        QTest::addColumn<int>("decimals"); // -1: not written
        QTest::newRow("DegF to DegC") << 0 << "mnuDegC"
                                      << "mnuDegF"
                                      << "DegC" << -15.0 << 35.0 << (55 - 32) * (5.0 / 9.0) << -1;
        // The scale converts by 6.9 (200 psi → 1380) while the needle uses 6.894757 (100 psi →
        // 689.4757).
        QTest::newRow("PsiG to Kpa") << 1 << "mnuKpaG"
                                     << "mnuPsiG"
                                     << "Kpa" << 0.0 << 1380.0 << 100 * 6.894757 << -1;
        QTest::newRow("PsiD to inWC") << 2 << "mnuinWC"
                                      << "mnuPsiD"
                                      << "inWC" << 0.0 << 277.0 << 4.9 * 27.67991 << 1;
        // The scale max 142 is 5 × 28.4, while the needle uses 28.31685.
        QTest::newRow("MMcF/D to 1Km3/D") << 3 << "mnu1000m3"
                                          << "mnuMMcf"
                                          << "1Km3/D" << 0.0 << 142.0 << 2.9 * 28.31685 << 2;
    }
    void unitSwitchingThereAndBack()
    {
        QFETCH(int, slot);
        QFETCH(QString, to);
        QFETCH(QString, back);
        QFETCH(QString, caption);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, needle);
        QFETCH(int, decimals);
        const QString before = fx.caption(slot);
        const auto scaleBefore = fx.scale(slot);
        // The flow dial gets 2.9 first, so its expected needle is 2.9 × 28.31685.
        if (slot == 3)
            fx.setNeedle(3, 2.9);
        const double needleBefore = fx.needle(slot);
        const int decimalsBefore = fx.decimals(slot);
        const double flow = fx.needle(3);

        // The unit already shown changes nothing.
        fx.window->findChild<QAction *>(back)->trigger();
        QCOMPARE(fx.caption(slot), before);
        QCOMPARE(fx.needle(slot), needleBefore);

        fx.window->findChild<QAction *>(to)->trigger();
        QCOMPARE(fx.caption(slot), caption);
        const auto [newMin, newMax] = fx.scale(slot);
        // Absolute tolerances, since expected values such as 0 defeat a fuzzy compare, which never
        // matches a nonzero value against zero.
        QVERIFY(std::abs(newMin - min) < 1e-9 && std::abs(newMax - max) < 1e-9);
        QVERIFY(std::abs(fx.needle(slot) - needle) < 1e-9);
        // Only the difference and flow switches write decimals: 1 for inWC and 2 for 1Km3/D.
        QCOMPARE(fx.decimals(slot), decimals < 0 ? decimalsBefore : decimals);
        // Switching a temperature, pressure or difference unit leaves the flow needle exactly as
        // it was.
        if (slot != 3)
            QCOMPARE(fx.needle(3), flow); // no recalculation

        // Switching back must restore scale and needle within 1e-9, so each switch is undone by
        // the other.
        fx.window->findChild<QAction *>(back)->trigger();
        QCOMPARE(fx.caption(slot), before);
        const auto [backMin, backMax] = fx.scale(slot);
        QVERIFY(std::abs(backMin - scaleBefore.first) < 1e-9);
        QVERIFY(std::abs(backMax - scaleBefore.second) < 1e-9);
        QVERIFY(std::abs(fx.needle(slot) - needleBefore) < 1e-9);
    }

    void captionInAnotherLetterCaseDisablesBothItems()
    {
        // A caption in other letter case matches neither unit item, so both triggers leave the
        // caption, the scale of 0 to 100 and the needle of 55 as they started.
        fx.setCaption(0, "degf");
        for (const char *item : {"mnuDegC", "mnuDegF"}) {
            fx.window->findChild<QAction *>(item)->trigger();
            QCOMPARE(fx.caption(0), QString("degf"));
            QCOMPARE(fx.scale(0), std::make_pair(0.0, 100.0));
            QCOMPARE(fx.needle(0), 55.0);
        }
    }

    void flowDecimalsAfterSwitchingAndAfterTheNextRecalculation()
    {
        // Switching to 1Km3/D writes 2 decimals, switching back writes 3, and the next
        // recalculation writes 4, so the flow's decimals depend on what last wrote the needle.
        fx.window->findChild<QAction *>("mnu1000m3")->trigger();
        QCOMPARE(fx.decimals(3), 2);
        fx.window->findChild<QAction *>("mnuMMcf")->trigger();
        QCOMPARE(fx.decimals(3), 3);
        fx.window->UpdateFlowNeedle();
        QCOMPARE(fx.decimals(3), 4);
    }

    void leftDragOnTheDifferentialRecalculates()
    {
        AGauge *g = fx.gauge();
        markFlowNeedle();
        // Grab the differential needle (top right quadrant) and turn it.
        g->setNeedleIndex(2);
        // The top right quadrant, which holds the differential needle, is centred at three
        // quarters of the width and a quarter of the height.
        const QPoint centre(g->width() * 3 / 4, g->height() / 4);
        // Press above that centre, move right and up, release to its right: a sweep around the
        // centre with the left button held.
        QTest::mousePress(g, Qt::LeftButton, {}, centre + QPoint(0, -g->height() / 8));
        QTest::mouseMove(g, centre + QPoint(g->height() / 8, -g->height() / 16));
        QTest::mouseRelease(g, Qt::LeftButton, {}, centre + QPoint(g->height() / 8, 0));
        // A left-button drag recalculates the flow and opens no menu.
        QVERIFY(fx.needle(3) > 0);
        QVERIFY(fx.dialogs.menusOpened.isEmpty());
    }
};

// QTEST_MAIN builds the application object and runs every test slot, and the .moc include is
// needed because this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(GaugePanelTest)
#include "test_gauge_panel.moc"
