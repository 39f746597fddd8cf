@echo off
rem The panel on three simulated game clients, before it meets the game: the simulated taskbar
rem starts, then the panel with the demo's pictures, accounts and launcher already set. Press the
rem panel's login button and watch the status column; close the panel to end the demo.
setlocal
cd /d "%~dp0"
rem The clients play the login and the territory battle (pick its first item and press its button).
set ORVANE_SIM_SCENARIO=%~dp0scenarios\territory.scn
start "" zhengtu-taskbar.exe
echo The panel opens. At its very first start it installs its component and ends: run demo.cmd again.
"%~dp0..\orvane.exe" --folder "%~dp0."
taskkill /im zhengtu-taskbar.exe > nul 2>&1
taskkill /im zhengtu.dat > nul 2>&1
endlocal
