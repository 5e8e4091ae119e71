# Precompiled Qt headers. A good part of each file's compile goes to parsing the same Qt headers,
# so each library precompiles the ones its layer may use, and the tests of one folder share one.
# TOMEKEEP_PCH=OFF builds without them, to check that each file includes what it uses.
option(TOMEKEEP_PCH "Precompile the common Qt headers" ON)

set(TK_PCH_CORE
  <QString> <QStringList> <QList> <QHash> <QVariant> <QObject> <QDir> <QFile> <QFileInfo>
  <QDateTime> <QLocale> <QPointer> <QTimer>
  <algorithm> <functional> <memory> <optional> <vector>)
set(TK_PCH_DATA ${TK_PCH_CORE} <QSqlQuery> <QSqlRecord> <QSqlError> <QSqlDatabase> <QPainter>)
set(TK_PCH_WIDGETS
  ${TK_PCH_DATA} <QApplication> <QWidget> <QAction> <QPushButton> <QLineEdit> <QLabel>
  <QComboBox> <QCheckBox> <QVBoxLayout> <QHBoxLayout> <QGridLayout> <QMessageBox>
  <QMdiArea> <QMdiSubWindow> <QHeaderView> <QMenu>)
set(TK_PCH_TESTS ${TK_PCH_WIDGETS} <QTest> <QSignalSpy> <QTemporaryDir>)

# tk_precompile(target CORE|DATA|WIDGETS|TESTS): the headers of that layer, for that target alone.
function(tk_precompile target set)
  if(TOMEKEEP_PCH)
    target_precompile_headers(${target} PRIVATE ${TK_PCH_${set}})
  endif()
endfunction()

# tk_precompile_like(target other): reuses the header of `other`, whose flags must be the same
# (clang refuses a header made with a macro defined differently).
function(tk_precompile_like target other)
  if(TOMEKEEP_PCH)
    target_precompile_headers(${target} REUSE_FROM ${other})
  endif()
endfunction()
