// DuckDB as a peer of zorbel in bench/run: one conversion, on 2 threads.
//   node peer.mjs unpivot  TABULAR OUT   tabular -> species,pu,amount without zero amounts
//   node peer.mjs sort KEY RELATIONAL OUT [pusp]   records ordered by KEY (pu | species);
//                                                  pusp: the input's fields are pu,species,amount
import { DuckDBInstance } from '@duckdb/node-api';

const [mode, ...rest] = process.argv.slice(2);
// Paths go into the SQL as string literals.
const lit = (s) => `'${s.replaceAll("'", "''")}'`;

let sql;
if (mode === 'unpivot' && rest.length === 2) {
  const [input, output] = rest;
  // Every column but the first is a species named by its id; every amount is read as a
  // double, so that a column whose sampled rows are whole numbers still takes a decimal later.
  sql = `COPY (
      SELECT CAST(species AS INTEGER) AS species, pu, amount
      FROM (UNPIVOT (SELECT * FROM read_csv(${lit(input)}, header = true, types = {'puid': 'INTEGER'},
                                           auto_type_candidates = ['DOUBLE']))
            ON COLUMNS(* EXCLUDE (puid)) INTO NAME species VALUE amount) AS u(pu, species, amount)
      WHERE amount <> 0
    ) TO ${lit(output)} (HEADER, DELIMITER ',')`;
} else if (mode === 'sort' && (rest.length === 3 || (rest.length === 4 && rest[3] === 'pusp'))
           && (rest[0] === 'pu' || rest[0] === 'species')) {
  const [key, input, output, order] = rest;
  const names = order === 'pusp' ? "['pu', 'species', 'amount']" : "['species', 'pu', 'amount']";
  sql = `COPY (
      SELECT species, pu, amount
      FROM read_csv(${lit(input)}, header = true, names = ${names},
                    types = {'species': 'INTEGER', 'pu': 'INTEGER', 'amount': 'DOUBLE'})
      ORDER BY ${key}
    ) TO ${lit(output)} (HEADER, DELIMITER ',')`;
} else {
  console.error('usage: node peer.mjs unpivot TABULAR OUT | node peer.mjs sort pu|species RELATIONAL OUT [pusp]');
  process.exit(2);
}

const instance = await DuckDBInstance.create(':memory:', { threads: '2' });
const connection = await instance.connect();
await connection.run(sql);
connection.closeSync();
