#!/usr/bin/env python3
"""What `tarnwell batch` does, done the usual way with pandas and NumPy: read the readings with
read_csv, compute every row's flow with the Python module's ufuncs, hold each reading until the
next (the last as long as the one before), and total the volumes (and energy) by day with
groupby. The comparison for bench/cli/goals.py; it prints the day totals' sums so the two can
be checked against each other.

Usage: pandas_pipeline.py BUILD_DIR FILE OUT_TOTALS factor
       pandas_pipeline.py BUILD_DIR FILE OUT_TOTALS aga3 GAS_CSV
The meter is that of goals.py: 4.026 in pipe, 2 in bore; factor: gravity 0.65; aga3: the
composition in GAS_CSV, the pressure column psig with 14.73 psia atmospheric, the differential
column psi (27.707 inH2O60 each, AGA-3's)."""
import sys

import numpy as np
import pandas as pd

build, path, out, method = sys.argv[1:5]
sys.path.insert(0, f"{build}/python")
import tarnwell  # noqa: E402

readings = pd.read_csv(path)
time = pd.to_datetime(readings["time"], format="%Y-%m-%d %H:%M:%S")
pressure = readings["pressure"].to_numpy()
differential = readings["differential"].to_numpy()
temperature = readings["temperature"].to_numpy()

if method == "factor":
    flow = tarnwell.calc_flow(4.026, 2.0, 0.65, temperature, pressure, differential)
    energy = None
else:
    composition = pd.read_csv(sys.argv[5])
    gas = tarnwell.Gas(dict(zip(composition["component"], composition["fraction"])))
    result = tarnwell.orifice_flow(standard="aga3-1992", bore=2.0, pipe=4.026,
                                   differential=differential * 27.707, pressure=pressure + 14.73,
                                   temperature=temperature, gas=gas)
    flow, energy = result.volume_flow, result.energy_flow

seconds = time.diff().shift(-1).dt.total_seconds().to_numpy()
seconds[-1] = seconds[-2]
days = seconds / 86400.0
frame = pd.DataFrame({"day": time.dt.date, "volume_mcf": np.asarray(flow) * days})
if energy is not None:
    frame["energy_mmbtu"] = np.asarray(energy) * days
totals = frame.groupby("day").sum()
totals.insert(1, "rows", frame.groupby("day").size())
totals.to_csv(out)
print(" ".join(f"{c} {totals[c].sum():.12g}" for c in totals.columns if c != "rows"))
