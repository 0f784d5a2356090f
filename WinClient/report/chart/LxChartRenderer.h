#pragma once
// Sets the chart cells' renderer: line, area, point, bar, horizontal bar and pie charts on Qt
// Charts, drawn into an image of the cell's size.
void LxInstallChartRenderer();
