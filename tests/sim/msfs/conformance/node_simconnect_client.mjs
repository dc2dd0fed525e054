// Makes our connector's calls through node-simconnect, a SimConnect client written
// independently of ours, so that a test can compare the bytes both send.
//
//   node node_simconnect_client.mjs PORT [VARIABLE UNIT]...
//
// Connects to 127.0.0.1:PORT as "Quilmora", adds each variable to definition 0 as a float64,
// asks for the definition once a second, defines the aircraft's identity ("ATC MODEL" and
// "TITLE" as 256-byte texts in definition 2, asked for when changed under request 1000000000),
// asks for the "Sim" system state (request 1, the
// connector's liveness request), clears definition 1 (the watched variables' definition, as when
// their set changes), prints the values of the first data message as one JSON line and closes.
import { createRequire } from "node:module";

// The package is the UI's development dependency; this file lives outside ui/.
const require = createRequire(
  new URL("../../../../ui/package.json", import.meta.url),
);
const {
  open,
  Protocol,
  DataRequestFlag,
  SimConnectConstants,
  SimConnectDataType,
  SimConnectPeriod,
} = require("node-simconnect");

const [portText, ...pairs] = process.argv.slice(2);
const port = Number(portText);
if (!Number.isInteger(port) || port <= 0 || pairs.length % 2 !== 0) {
  console.error(
    "usage: node node_simconnect_client.mjs PORT [VARIABLE UNIT]...",
  );
  process.exit(2);
}

// KittyHawk is the protocol of MSFS 2020, the one our connector speaks.
const { handle } = await open("Quilmora", Protocol.KittyHawk, {
  host: "127.0.0.1",
  port,
});
const definition = 0;
for (let i = 0; i < pairs.length; i += 2) {
  handle.addToDataDefinition(
    definition,
    pairs[i],
    pairs[i + 1],
    SimConnectDataType.FLOAT64,
    0,
    SimConnectConstants.UNUSED,
  );
}
handle.requestDataOnSimObject(
  0,
  definition,
  SimConnectConstants.OBJECT_ID_USER,
  SimConnectPeriod.SECOND,
  0,
  0,
  0,
  0,
);
const identity = 2;
for (const name of ["ATC MODEL", "TITLE"]) {
  handle.addToDataDefinition(
    identity,
    name,
    null,
    SimConnectDataType.STRING256,
    0,
    SimConnectConstants.UNUSED,
  );
}
handle.requestDataOnSimObject(
  1000000000,
  identity,
  SimConnectConstants.OBJECT_ID_USER,
  SimConnectPeriod.SECOND,
  DataRequestFlag.DATA_REQUEST_FLAG_CHANGED,
  0,
  0,
  0,
);
handle.requestSystemState(1, "Sim");
handle.clearDataDefinition(1);
handle.once("simObjectData", (data) => {
  const values = [];
  for (let i = 0; i < pairs.length / 2; i++)
    values.push(data.data.readFloat64());
  console.log(JSON.stringify(values));
  handle.close();
});
