/*
 * Drives a fresh ThemeBloc in each test by adding events and reading the mode on the next line, so
 * events have to be handled synchronously, without an event loop. Toggling depends on the current
 * mode, setting does not.
 */
#include "core/theme/theme_bloc.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmora;

class TestThemeBloc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsLight()
    {
        ThemeBloc bloc;
        QCOMPARE(bloc.state().mode, ThemeMode::light);
    }

    void toggleFlipsTheMode()
    {
        ThemeBloc bloc;
        QSignalSpy changed(&bloc, &CubitBase::changed);
        bloc.add(ToggleTheme{});
        QCOMPARE(bloc.state().mode, ThemeMode::dark);
        bloc.add(ToggleTheme{});
        QCOMPARE(bloc.state().mode, ThemeMode::light);
        QCOMPARE(changed.count(), 2);
    }

    void setThemeTakesTheGivenMode()
    {
        ThemeBloc bloc;
        bloc.add(SetTheme{ThemeMode::dark});
        QCOMPARE(bloc.state().mode, ThemeMode::dark);
        bloc.add(SetTheme{ThemeMode::light});
        QCOMPARE(bloc.state().mode, ThemeMode::light);
    }

    void eventsAfterCloseAreDropped()
    {
        ThemeBloc bloc;
        bloc.close();
        // A handled toggle would give dark, so finding light below shows that the event was
        // dropped.
        bloc.add(ToggleTheme{});
        QCOMPARE(bloc.state().mode, ThemeMode::light);
    }
};

QTEST_GUILESS_MAIN(TestThemeBloc)
#include "tst_theme_bloc.moc"
